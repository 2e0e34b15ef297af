/*
 * Turns lookup results into console lines and exit statuses. The Unreadable overloads reduce each
 * kind of result to an English reason, or nullopt when it was read. ReportProblem then ranks an
 * outcome's failure, unreadable reason and message. It writes the stderr lines, and with json one
 * object on stdout, and returns the matching exit code, or nullopt so the caller goes on to print
 * rows. Text in code page 936 is converted to UTF-8 before it is written.
 */
#include "cli/ConsoleReport.h"

#include "cli/ConsoleText.h"
#include "room/RoomReadText.h"
#include "script/JsonProblemText.h"
#include "script/ListLimits.h"
#include "text/CodePage.h"
#include "text/JsonString.h"
#include "text/Literals.h"

namespace quillane {
namespace {

// A message box as one line on stderr: "信息：" and the text.
void WriteMessageLine(const Text& message, std::ostream& err) {
  // The caption is converted from code page 936 once, on first use, and ConsoleCell keeps the
  // message on one line.
  static const std::string caption = GbkToUtf8(Cp936("信息："));
  err << caption << ConsoleCell(message) << '\n';
}

void WriteJsonError(std::string_view kind, std::string_view reason, const Text& address,
                    std::ostream& out) {
  // One object a line; the address is code page 936, so it is converted to UTF-8 before JsonString
  // escapes it.
  out << "{\"error\": {\"kind\": " << JsonString(kind) << ", \"reason\": " << JsonString(reason)
      << ", \"address\": " << JsonString(GbkToUtf8(address)) << "}}\n";
}

// A reason from the engine or libcurl is meant as one line.
std::string OneLine(std::string text) {
  // Replacing rather than removing keeps the length: "a\r\nb" becomes "a  b".
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

int Refuse(std::ostream& err, const std::string& line) {
  ConsoleLine(err) << line << '\n';
  return kExitUsage;
}

std::optional<std::string> Unreadable(const RoomResult& result) {
  return RoomUnreadable(result);
}

std::optional<std::string> Unreadable(const CategoryResult& result) {
  // Each read problem has its own reason; None falls through to nullopt, meaning the page was
  // read.
  switch (result.readProblem) {
    case CategoryReadProblem::NoCategoryBlock:
      return "no category list in the category page";
    case CategoryReadProblem::NoEntries:
      return "no entry of the category page's list could be read";
    case CategoryReadProblem::None:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> Unreadable(const LiveListResult& result) {
  // Only NotJson yields a reason; UnreadJson words it from the JSON problem.
  if (result.readProblem != LiveListReadProblem::NotJson) return std::nullopt;
  return UnreadJson("the live list", result.jsonProblem, "the live list is not JSON");
}

std::string NoSuchQualityReason(const std::vector<StreamRow>& rows,
                                const std::optional<std::string>& quality) {
  // An empty list gets its own reason, so the line never ends in "it has: " with nothing after.
  if (rows.empty()) return "the room lists no stream";
  std::string names;
  for (const StreamRow& row : rows) {
    if (!names.empty()) names += ", ";
    names += ConsoleCell(row.quality);
  }
  // With no quality asked, the quoted name is empty; rows "HD" and "SD" end the line in "it has:
  // HD, SD".
  return "the room has no quality \"" + quality.value_or("") + "\"; it has: " + names;
}

void ReportCapped(bool capped, std::string_view what, std::ostream& err) {
  if (capped) {
    ConsoleLine(err) << "only the first " << kMaxListEntries << ' ' << what
                     << " are listed (the row cap)\n";
  }
}

std::optional<int> ReportProblem(const ConsoleOutcome& outcome, bool json, std::ostream& out,
                                 std::ostream& err) {
  // When both are set, the failure wins: it decides the reason, the JSON kind and the exit status.
  if (outcome.failure || outcome.unreadable) {
    const bool failed = outcome.failure.has_value();
    const std::string reason = OneLine(failed ? outcome.failure->reason : *outcome.unreadable);
    if (failed) {
      ConsoleLine(err) << "download failed: " << reason << " (" << ConsoleCell(outcome.address)
                       << ")\n";
    } else {
      ConsoleLine(err) << reason << '\n';
    }
    // A message box that came with a problem still goes to stderr, never stdout.
    if (outcome.message) WriteMessageLine(*outcome.message, err);
    if (json) {
      WriteJsonError(failed ? FailureKindName(outcome.failure->kind) : "unreadable", reason,
                     outcome.address, out);
    }
    return failed ? kExitDownloadFailed : kExitUnreadable;
  }
  // A message alone: with json it goes to stdout as an object instead of stderr, and the exit
  // status is still kExitMessage.
  if (outcome.message) {
    if (json) {
      out << "{\"message\": " << JsonString(GbkToUtf8(*outcome.message)) << "}\n";
    } else {
      WriteMessageLine(*outcome.message, err);
    }
    return kExitMessage;
  }
  return std::nullopt;
}

}  // namespace quillane
