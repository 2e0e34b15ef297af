/*
 * Carries out watch: edits or prints the saved watch list, or records named rooms, or the list's
 * rooms, until a stop request. StopOnRequest and WatchPlanOf are shared with serve. RunWatch
 * subscribes the board to service events through an EventQueue run on this thread, redraws every
 * 500 ms, and on stop finishes recordings and conversions before the service is destroyed. Events
 * posted while the service ends are drained afterwards.
 */
#include "cli/WatchCommand.h"

#include "cli/ConsoleReport.h"
#include "cli/ConsoleText.h"
#include "cli/ConversionWait.h"
#include "cli/WatchBoard.h"
#include "http/StopSource.h"
#include "platform/Utf8Path.h"
#include "service/EventQueue.h"
#include "service/WatchList.h"

namespace quillane {
namespace {

constexpr std::chrono::milliseconds kRedrawEvery{500};

// The interval between a room's lookups: the context's (tests), else --interval, else 60 s.
std::chrono::milliseconds Interval(const CliCommand& command, const CliContext& context) {
  // A context interval overrides --interval; with neither, a room is looked up every 60 s.
  if (context.watchInterval) return *context.watchInterval;
  return command.interval.value_or(std::chrono::seconds(60));
}

}  // namespace

int ChangeWatchList(const CliCommand& command, std::ostream& out, std::ostream& err) {
  const std::optional<std::filesystem::path> path = WatchListPath();
  if (!path) return Refuse(err, "no configuration folder (neither XDG_CONFIG_HOME nor HOME)");
  if (command.watchList == WatchListChange::List) {
    const WatchListFile list = ReadWatchList(*path);
    if (!list.problem.empty()) ConsoleLine(err) << list.problem << '\n';
    for (const WatchEntry& entry : list.rooms)
      out << entry.room << (entry.quality.empty() ? "" : "\t" + entry.quality) << '\n';
    return kExitDone;
  }
  bool notListed = false;
  const WatchListFile list = UpdateWatchList(*path, [&](std::vector<WatchEntry> rooms) {
    if (command.watchList == WatchListChange::Add) {
      return WithRoom(std::move(rooms), {command.listRoom, command.quality.value_or("")});
    }
    // Compares sizes before removing, so notListed is true when the room was absent and the list
    // comes back unchanged.
    notListed = WithoutRoom(rooms, command.listRoom).size() == rooms.size();
    return WithoutRoom(std::move(rooms), command.listRoom);
  });
  if (!list.problem.empty()) ConsoleLine(err) << list.problem << '\n';
  // An unwritable list is reported first, even when the room was also not listed.
  if (!list.writable) return Refuse(err, "the watch list is left unchanged");
  if (notListed) return Refuse(err, "\"" + command.listRoom + "\" is not in the watch list");
  return kExitDone;
}

std::shared_ptr<StopSource> StopOnRequest(const CliContext& context,
                                          const std::shared_ptr<EventQueue>& queue) {
  auto stop = std::make_shared<StopSource>();
  if (context.whenStopRequested) {
    // Runs on whatever thread requests the stop; Wake makes a pending RunFor return at once, so
    // the loop sees Stopped without waiting out its interval.
    context.whenStopRequested([stop, queue] {
      stop->Stop();
      queue->Wake();
    });
  }
  return stop;
}

WatchPlan WatchPlanOf(const CliCommand& command, const CliContext& context) {
  WatchPlan plan;
  // An empty --output keeps the plan's default name template.
  if (!command.output.empty()) plan.nameTemplate = command.output;
  plan.interval = Interval(command, context);
  // Beside the saved list, whoever else watches: the window, another console.
  if (const std::optional<std::filesystem::path> list = WatchListPath()) {
    // Room locks go in a "recording" folder beside the watch-list file; with no configuration
    // folder, none is set.
    plan.roomLocks = list->parent_path() / "recording";
  }
  plan.segmentTime = command.segmentTime;
  plan.segmentSize = command.segmentSize;
  plan.conversion = {command.mp4, command.keepFlv};
  plan.recording.retry = !command.noRetry;
  if (command.retryFor) plan.recording.retryFor = *command.retryFor;
  return plan;
}

int RunWatch(const CliCommand& command, const ServiceSettings& settings, const CliContext& context,
             std::ostream& err) {
  std::vector<WatchEntry> rooms;
  for (const std::string& room : command.rooms)
    rooms.push_back({room, command.quality.value_or("")});
  // The saved list is read only when no rooms are named; named rooms all share one --quality.
  if (rooms.empty()) {
    if (const std::optional<std::filesystem::path> path = WatchListPath()) {
      WatchListFile list = ReadWatchList(*path);
      if (!list.problem.empty()) ConsoleLine(err) << list.problem << '\n';
      rooms = std::move(list.rooms);
    }
  }
  if (rooms.empty()) {
    return Refuse(err, "nothing to watch: name rooms, or add them with watch --add ROOM");
  }

  const WatchPlan plan = WatchPlanOf(command, context);

  std::vector<std::string> order;
  for (const WatchEntry& entry : rooms)
    order.push_back(entry.room);
  // The board's block follows this order, the list's or the command line's.
  WatchBoard board(err, context.errIsTerminal, order);
  const auto queue = std::make_shared<EventQueue>();
  const auto stop = StopOnRequest(context, queue);
  // Outlives the service: the programs run on the last parts report as the service ends.
  RecordingService::Subscription subscription;
  {
    RecordingService service(settings);
    subscription =
        service.Subscribe(queue->Poster(), [&board](const JobEvent& event) { board.Apply(event); });
    for (const WatchEntry& entry : rooms)
      service.Watch(entry, plan);
    // Events and redraws both run on this thread, so the board is never touched concurrently.
    while (!stop->Stopped()) {
      queue->RunFor(kRedrawEvery);
      board.Redraw();
    }
    // Recordings are stopped and conversions awaited while the service still exists and the queue
    // still delivers their events.
    service.StopAll();
    WaitForConversions(service, *queue);
  }
  // Runs after the service is destroyed, to show the events it posted while ending, such as the
  // programs run on the last parts.
  queue->RunPending();  // the rooms' last words
  board.Finish();
  return kExitDone;
}

}  // namespace quillane
