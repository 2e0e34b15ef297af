#include "cli/RunCli.h"

#include "app/Events.h"
#include "app/ProgramState.h"
#include "cli/CliCommand.h"
#include "cli/ConsoleText.h"
#include "cli/ConsoleWindow.h"
#include "directory/LiveListPager.h"
#include "http/TlsTrust.h"
#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitMessage = 1;
constexpr int kExitUsage = 2;

using Row = ConsoleWindow::Row;

// A message box becomes one line on err ("信息：" and the text), or the JSON object on out.
int ReportMessages(const ConsoleWindow& window, bool json, std::ostream& out, std::ostream& err) {
  static const std::string caption = GbkToUtf8(Cp936("信息："));
  if (json) {
    std::string joined;
    for (const Text& message : window.Messages()) {
      if (!joined.empty()) joined += '\n';
      joined += GbkToUtf8(message);
    }
    out << "{\"message\": " << JsonString(joined) << "}\n";
  } else {
    for (const Text& message : window.Messages())
      err << caption << ConsoleCell(message) << '\n';
  }
  return kExitMessage;
}

void WriteRows(const std::vector<Row>& rows, std::ostream& out) {
  for (const Row& row : rows) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      if (column > 0) out << '\t';
      out << ConsoleCell(row[column]);
    }
    out << '\n';
  }
}

// One JSON object per row, with the given field name for each column.
void WriteJsonRows(const std::vector<Row>& rows, const std::vector<const char*>& fields,
                   std::ostream& out) {
  out << '[';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out << (i > 0 ? ", {" : "{");
    for (std::size_t column = 0; column < fields.size() && column < rows[i].size(); ++column) {
      if (column > 0) out << ", ";
      out << JsonString(fields[column]) << ": " << JsonString(GbkToUtf8(rows[i][column]));
    }
    out << '}';
  }
  out << ']';
}

int RunRoom(const CliCommand& command, ProgramState& state, ConsoleWindow& window,
            std::ostream& out, std::ostream& err) {
  window.SetRoomEditText(Utf8ToGbk(command.room));
  HandleWindowEvent(state, window, WindowEvent::RoomButtonClicked);
  if (!window.Messages().empty()) return ReportMessages(window, command.json, out, err);
  const std::vector<Row>& rows = window.Rows(ListView::Sources);
  if (command.json) {
    out << "{\"room\": " << JsonString(GbkToUtf8(window.RoomEditText())) << ", \"streams\": ";
    WriteJsonRows(rows, {"quality", "url"}, out);
    out << "}\n";
  } else {
    WriteRows(rows, out);
  }
  return kExitDone;
}

// The loaded categories as rows: id, name.
std::vector<Row> CategoryRows(const ProgramState& state) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < state.categoryIds.size() && i < state.categoryNames.size(); ++i)
    rows.push_back({state.categoryIds[i], state.categoryNames[i]});
  return rows;
}

int RunCategories(const CliCommand& command, ProgramState& state, ConsoleWindow& window,
                  std::ostream& out, std::ostream& err) {
  HandleWindowEvent(state, window, WindowEvent::CategoryButtonClicked);
  if (!window.Messages().empty()) return ReportMessages(window, command.json, out, err);
  if (command.json) {
    out << "{\"categories\": ";
    WriteJsonRows(CategoryRows(state), {"id", "name"}, out);
    out << "}\n";
  } else {
    WriteRows(CategoryRows(state), out);
  }
  return kExitDone;
}

// One page of a category's live rooms, as the window shows it after a fetch.
int RunLive(const CliCommand& command, ProgramState& state, ConsoleWindow& window,
            std::ostream& out, std::ostream& err) {
  ShowLiveList(state, window, FetchLiveList(state.siteOrigin, command.categoryId, command.page));
  if (!window.Messages().empty()) return ReportMessages(window, command.json, out, err);
  const std::vector<Row>& rows = window.Rows(ListView::Streamers);
  if (command.json) {
    out << "{\"page\": " << state.currentPage << ", \"totalPages\": " << state.totalPages
        << ", \"rooms\": ";
    WriteJsonRows(rows, {"nick", "title", "viewers", "room"}, out);
    out << "}\n";
  } else {
    out << "page " << state.currentPage << '/' << state.totalPages << '\n';
    WriteRows(rows, out);
  }
  return kExitDone;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const CliCommand command = ParseCliCommand(args);
  switch (command.action) {
    case CliAction::Usage:
      err << "quillane-cli: " << command.error << '\n' << kCliUsage;
      return kExitUsage;
    case CliAction::Help:
      out << kCliUsage;
      return kExitDone;
    default:
      break;
  }
  SetTrustedCaFile(command.start.caFile);
  ProgramState state;
  state.siteOrigin = command.start.siteOrigin;
  ConsoleWindow window;
  switch (command.action) {
    case CliAction::Room:
      return RunRoom(command, state, window, out, err);
    case CliAction::Categories:
      return RunCategories(command, state, window, out, err);
    case CliAction::Live:
      return RunLive(command, state, window, out, err);
    default:
      return kExitUsage;
  }
}

}  // namespace quillane
