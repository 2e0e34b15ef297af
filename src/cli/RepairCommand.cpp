/*
 * Repairs each named FLV file through RepairFile, building one request per file from the command's
 * shared options, and turns the returned report into a single comma-joined line. A failing file
 * does not stop the others; it only turns the exit code from kExitDone to kExitUsage, as does a
 * failed MP4 conversion.
 */
#include "cli/RepairCommand.h"

#include "cli/ConsoleReport.h"
#include "cli/ConsoleText.h"
#include "cli/JobLines.h"
#include "platform/Utf8Path.h"
#include "service/FileRepair.h"

namespace quillane {
namespace {

// The singular is used only for exactly one: 1 gives "1 break", while 0 and 5 give "0 breaks" and
// "5 breaks".
std::string Counted(std::uint64_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string RepairReportLine(const RepairReport& report) {
  std::vector<std::string> parts;
  if (report.breaksClosed > 0) {
    parts.push_back(Counted(static_cast<std::uint64_t>(report.breaksClosed), "break", "breaks") +
                    " in the stream's clock closed");
  }
  const DroppedTags& dropped = report.dropped;
  // The three dropped kinds are summed for the headline count and listed one by one after it, e.g.
  // "7 tags dropped (2 before a key frame, 5 repeated decoder configurations, 0 other script
  // data)".
  const std::uint64_t tags =
      dropped.beforeKeyFrame + dropped.repeatedHeaders + dropped.otherScriptData;
  if (tags > 0) {
    parts.push_back(Counted(tags, "tag", "tags") + " dropped (" +
                    std::to_string(dropped.beforeKeyFrame) + " before a key frame, " +
                    std::to_string(dropped.repeatedHeaders) + " repeated decoder configurations, " +
                    std::to_string(dropped.otherScriptData) + " other script data)");
  }
  if (report.bytesSkipped > 0) {
    parts.push_back(Counted(report.bytesSkipped, "unreadable byte", "unreadable bytes") +
                    " passed over in " +
                    Counted(static_cast<std::uint64_t>(report.placesSkipped), "place", "places"));
  }
  if (report.unreadableTail > 0) {
    parts.push_back(Counted(report.unreadableTail, "byte", "bytes") +
                    " at the end made no whole tag");
  }
  // A file without onMetaData always gets this part, so its line never reads "nothing to mend".
  if (!report.hadMetadata) parts.push_back("onMetaData written (the file had none)");
  if (parts.empty()) return "nothing to mend";
  std::string text;
  for (const std::string& part : parts)
    text += (text.empty() ? "" : ", ") + part;
  return text;
}

int RunRepair(const CliCommand& command, std::ostream& out, std::ostream& err) {
  bool allMade = true;
  for (const std::string& file : command.files) {
    RepairRequest request;
    request.input = platform::PathFromUtf8(file);
    request.output = command.output;
    request.segmentTime = command.segmentTime;
    request.segmentSize = command.segmentSize;
    request.conversion = {command.mp4, command.keepFlv};
    const RepairOutcome outcome = RepairFile(request);
    if (outcome.failure) {
      // A failure part of the way (a full disk) keeps the parts finished before it.
      ConsoleLine(err) << "cannot repair " << file << ": " << *outcome.failure << '\n';
      allMade = false;
    } else {
      ConsoleLine(err) << "repaired " << file << ": " << RepairReportLine(outcome.report) << '\n';
    }
    for (const ConversionEnded& converted : outcome.conversions) {
      // Only conversions that failed or kept their FLV get a line; a plain success already shows
      // in the files listed on out.
      if (!converted.failure && !converted.flvKept) continue;
      ConsoleLine(err) << ConversionLine(converted) << '\n';
      allMade = allMade && !converted.failure;
    }
    // Made files are listed even after a failure, since parts finished before it are kept.
    for (const std::filesystem::path& made : outcome.files)
      out << platform::PathToUtf8(made) << '\n';
  }
  return allMade ? kExitDone : kExitUsage;
}

}  // namespace quillane
