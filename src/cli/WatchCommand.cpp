#include "cli/WatchCommand.h"

#include <charconv>

#include "app/WatchList.h"
#include "cli/ConsoleReport.h"
#include "cli/WatchBoard.h"
#include "http/StopSource.h"
#include "platform/Environment.h"
#include "platform/Utf8Path.h"

namespace quillane {
namespace {

constexpr std::chrono::milliseconds kRedrawEvery{500};

int Refuse(std::ostream& err, const std::string& line) {
  err << "quillane-cli: " << line << '\n';
  return kExitUsage;
}

// The interval between a room's lookups: the test-only setting, else --interval, else 60 s.
std::chrono::milliseconds Interval(const CliCommand& command) {
  if (const auto value = platform::EnvironmentValue(kWatchIntervalForTests)) {
    long long ms = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), ms);
    if (error == std::errc() && end == value->data() + value->size() && ms > 0) {
      return std::chrono::milliseconds(ms);
    }
  }
  return command.interval.value_or(std::chrono::seconds(60));
}

int ChangeList(const CliCommand& command, std::ostream& out, std::ostream& err) {
  const std::optional<std::filesystem::path> path = WatchListPath();
  if (!path) return Refuse(err, "no configuration folder (neither XDG_CONFIG_HOME nor HOME)");
  WatchListFile list = ReadWatchList(*path);
  if (!list.problem.empty()) err << "quillane-cli: " << list.problem << '\n';
  std::vector<WatchEntry> rooms = list.rooms;
  switch (command.watchList) {
    case WatchListChange::List:
      for (const WatchEntry& entry : rooms)
        out << entry.room << (entry.quality.empty() ? "" : "\t" + entry.quality) << '\n';
      return kExitDone;
    case WatchListChange::Add:
      rooms = WithRoom(std::move(rooms), {command.listRoom, command.quality.value_or("")});
      break;
    case WatchListChange::Remove:
      if (WithoutRoom(rooms, command.listRoom).size() == rooms.size()) {
        return Refuse(err, "\"" + command.listRoom + "\" is not in the watch list");
      }
      rooms = WithoutRoom(std::move(rooms), command.listRoom);
      break;
    case WatchListChange::None:
      break;
  }
  if (!list.writable) return Refuse(err, "the watch list is left unchanged");
  if (const std::string failed = WriteWatchList(*path, rooms); !failed.empty()) {
    return Refuse(err, failed);
  }
  return kExitDone;
}

}  // namespace

int RunWatch(const CliCommand& command, const ConnectionSettings& settings,
             const CliContext& context, std::ostream& out, std::ostream& err) {
  if (command.watchList != WatchListChange::None) return ChangeList(command, out, err);

  std::vector<WatchEntry> rooms;
  for (const std::string& room : command.rooms)
    rooms.push_back({room, command.quality.value_or("")});
  if (rooms.empty()) {
    if (const std::optional<std::filesystem::path> path = WatchListPath()) {
      WatchListFile list = ReadWatchList(*path);
      if (!list.problem.empty()) err << "quillane-cli: " << list.problem << '\n';
      rooms = std::move(list.rooms);
    }
  }
  if (rooms.empty()) {
    return Refuse(err, "nothing to watch: name rooms, or add them with watch --add ROOM");
  }

  WatchPlan plan;
  plan.settings = settings;
  if (!command.output.empty()) plan.nameTemplate = command.output;
  plan.interval = Interval(command);
  plan.segmentTime = command.segmentTime;
  plan.segmentSize = command.segmentSize;
  plan.recording.retry = !command.noRetry;
  if (command.retryFor) plan.recording.retryFor = *command.retryFor;

  std::vector<std::string> order;
  for (const WatchEntry& entry : rooms)
    order.push_back(entry.room);
  WatchBoard board(err, context.errIsTerminal, order);
  // Shared with the stop request's thread, which may outlive this command.
  const auto stop = std::make_shared<StopSource>();
  if (context.whenStopRequested) context.whenStopRequested([stop] { stop->Stop(); });
  {
    Watcher watcher(plan, {[&board](const WatchChange& change) { board.Change(change); },
                           [&board](const WatchProgress& progress) { board.Progress(progress); }});
    for (const WatchEntry& entry : rooms)
      watcher.Watch(entry);
    while (stop->SleepFor(kRedrawEvery))
      board.Redraw();
    watcher.StopAll();
  }
  board.Finish();
  return kExitDone;
}

}  // namespace quillane
