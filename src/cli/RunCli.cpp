#include "cli/RunCli.h"

#include <array>

#include "app/ListLayout.h"
#include "app/Messages.h"
#include "cli/CliCommand.h"
#include "cli/ConsoleReport.h"
#include "cli/ConsoleText.h"
#include "directory/CategoryLoader.h"
#include "directory/LiveListPager.h"
#include "http/TlsTrust.h"
#include "room/RoomStreamResolver.h"
#include "text/CodePage.h"

#ifndef QUILLANE_VERSION
#error "the build defines QUILLANE_VERSION"
#endif

namespace quillane {
namespace {

// One line per row: the cells in the layout's order, separated by tabs.
template <typename Row, std::size_t N>
void WriteLines(const std::vector<Row>& rows, const std::array<Column<Row>, N>& columns,
                std::ostream& out) {
  for (const Row& row : rows) {
    for (std::size_t column = 0; column < N; ++column) {
      if (column > 0) out << '\t';
      out << ConsoleCell(row.*columns[column].cell);
    }
    out << '\n';
  }
}

// An array of one object per row, with the layout's field name for each column.
template <typename Row, std::size_t N>
void WriteJsonArray(const std::vector<Row>& rows, const std::array<Column<Row>, N>& columns,
                    std::ostream& out) {
  out << '[';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out << (i > 0 ? ", {" : "{");
    for (std::size_t column = 0; column < N; ++column) {
      if (column > 0) out << ", ";
      out << JsonString(columns[column].jsonName) << ": "
          << JsonString(GbkToUtf8(rows[i].*columns[column].cell));
    }
    out << '}';
  }
  out << ']';
}

std::optional<std::string> Unreadable(const RoomResult& result) {
  switch (result.readProblem) {
    case RoomReadProblem::NoPlayerConfig:
      return "no player configuration in the room page";
    case RoomReadProblem::ConfigDoesNotParse:
      return "the player configuration in the room page does not parse";
    case RoomReadProblem::None:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> Unreadable(const CategoryResult& result) {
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
  if (result.readProblem == LiveListReadProblem::NotJson) return "the live list is not JSON";
  return std::nullopt;
}

int RunRoom(const CliCommand& command, std::ostream& out, std::ostream& err) {
  // The room goes out in code page 936, as the window's edit box would give it.
  const Text room = Utf8ToGbk(command.room);
  const RoomResult result = ResolveRoom(command.start.siteOrigin, room);
  const ConsoleOutcome outcome{result.address, result.failure, Unreadable(result),
                               MessageOf(result)};
  return ReportOutcome(outcome, command.json, out, err, [&] {
    if (command.json) {
      out << "{\"room\": " << JsonString(GbkToUtf8(room)) << ", \"streams\": ";
      WriteJsonArray(result.rows, kSourceColumns, out);
      out << "}\n";
    } else {
      WriteLines(result.rows, kSourceColumns, out);
    }
  });
}

int RunCategories(const CliCommand& command, std::ostream& out, std::ostream& err) {
  const CategoryResult result = LoadCategories(command.start.siteOrigin);
  const ConsoleOutcome outcome{result.address, result.failure, Unreadable(result),
                               MessageOf(result)};
  return ReportOutcome(outcome, command.json, out, err, [&] {
    if (command.json) {
      out << "{\"categories\": ";
      WriteJsonArray(result.categories, kCategoryColumns, out);
      out << "}\n";
    } else {
      WriteLines(result.categories, kCategoryColumns, out);
    }
  });
}

// One page of a category's live rooms, as the window shows it after a fetch.
int RunLive(const CliCommand& command, std::ostream& out, std::ostream& err) {
  const LiveListResult result =
      LoadLiveListPage(command.start.siteOrigin, command.categoryId, command.page);
  const ConsoleOutcome outcome{result.address, result.failure, Unreadable(result), std::nullopt};
  return ReportOutcome(outcome, command.json, out, err, [&] {
    if (command.json) {
      out << "{\"page\": " << result.currentPage << ", \"totalPages\": " << result.totalPages
          << ", \"rooms\": ";
      WriteJsonArray(result.rooms, kStreamerColumns, out);
      out << "}\n";
    } else {
      out << "page " << result.currentPage << '/' << result.totalPages << '\n';
      WriteLines(result.rooms, kStreamerColumns, out);
    }
  });
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const CliCommand command = ParseCliCommand(args);
  switch (command.action) {
    case CliAction::Usage:
      err << "quillane-cli: " << command.error << '\n' << kCliUsage;
      return kExitUsage;
    case CliAction::Help:
      out << kCliHelp;
      return kExitDone;
    case CliAction::Version:
      out << "quillane-cli " << QUILLANE_VERSION << '\n';
      return kExitDone;
    case CliAction::Room:
    case CliAction::Categories:
    case CliAction::Live:
      break;
  }
  SetTrustedCaFile(command.start.caFile);
  switch (command.action) {
    case CliAction::Room:
      return RunRoom(command, out, err);
    case CliAction::Categories:
      return RunCategories(command, out, err);
    default:
      return RunLive(command, out, err);
  }
}

}  // namespace quillane
