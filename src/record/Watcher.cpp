/*
 * Runs each watched room on a thread of its own. Watch creates a RoomWatch, and its constructor
 * starts the thread. The thread sleeps, looks the room up and reports what it found; when the room
 * has rows, it records until the recorder returns, then loops. Stop and StopAll take rooms out of
 * the map under the mutex and end their threads outside it, so joining a thread that is still
 * ending a recording never holds the lock. Reports are sent from the rooms' threads, and each room
 * drops a report that repeats its last one.
 */
#include "record/Watcher.h"

#include <algorithm>
#include <random>
#include <thread>

#include "http/StopSource.h"
#include "record/FlvReader.h"
#include "room/RoomStreamResolver.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

// The first lookups of the rooms go this far apart.
constexpr std::chrono::milliseconds kFirstLookupsApart{200};
constexpr double kIntervalJitter = 0.1;

// Each thread has its own engine, seeded once, so the rooms' threads draw jitter without sharing
// state; the value lies in [0, 1).
double Random() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

std::chrono::milliseconds Jittered(std::chrono::milliseconds interval) {
  // The factor lies in [0.9, 1.1): a 60 000 ms interval becomes 54 000 ms up to just under 66 000
  // ms.
  const double factor = 1.0 - kIntervalJitter + 2.0 * kIntervalJitter * Random();
  return std::chrono::milliseconds(
      static_cast<std::int64_t>(static_cast<double>(interval.count()) * factor));
}

// Why a lookup gave no stream to record although the room may be live; empty when it did, or
// when the room is simply not live.
std::string ReadProblem(const RoomResult& result) {
  // A failed download is reported before anything else; a room that is replaying or offline gives
  // no problem and counts as not live.
  if (result.failure) return result.failure->reason;
  if (result.outcome != BroadcastOutcome::Streams) return {};
  switch (result.readProblem) {
    case RoomReadProblem::NoPlayerConfig:
      return "the room page holds no player configuration";
    case RoomReadProblem::ConfigDoesNotParse:
      return "the room page's player configuration does not parse";
    case RoomReadProblem::None:
      break;
  }
  return {};
}

const char* EndText(const RecordingResult& result) {
  switch (result.end) {
    case RecordingEnd::RoomOffline:
      return "the room went offline";
    case RecordingEnd::Stopped:
      return "stopped";
    case RecordingEnd::DurationReached:
      return "the duration was reached";
    case RecordingEnd::StreamEnded:
      return "the stream ended";
    // Ends without a fixed text give nullptr, and Record then reports the result's own reason.
    default:
      return nullptr;
  }
}

}  // namespace

// One room: its thread, its stop, and what it last reported.
class Watcher::RoomWatch {
 public:
  RoomWatch(const WatchPlan& plan, const Reports& reports, WatchEntry entry,
            std::chrono::milliseconds firstDelay)
      : plan_(plan), reports_(reports), entry_(std::move(entry)) {
    // The thread starts in the body, once every member it reads is initialized; plan_ and reports_
    // are the Watcher's own, and its destructor calls StopAll, which joins every thread before
    // those members go.
    thread_ = std::thread([this, firstDelay] { Run(firstDelay); });
  }
  ~RoomWatch() { Stop(); }
  RoomWatch(const RoomWatch&) = delete;
  RoomWatch& operator=(const RoomWatch&) = delete;

  // Ends its recording cleanly and its watching; returns when its thread has ended.
  void Stop() {
    // The stop is signalled before the join so that a sleeping or recording thread can see it and
    // return; the destructor calls this, so destroying a RoomWatch waits for its thread.
    stop_.Stop();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run(std::chrono::milliseconds firstDelay) {
    const StopScope scope(stop_);
    Report(WatchState::Waiting, {}, {});
    // The first pass waits firstDelay and each later one a jittered interval; once SleepFor
    // returns false the loop ends and Stopped is reported.
    for (std::chrono::milliseconds wait = firstDelay; stop_.SleepFor(wait);
         wait = Jittered(plan_.interval)) {
      // The room name goes to the lookup in GBK; if a stop comes during the lookup, its result is
      // dropped unreported.
      const RoomResult room = ResolveRoom(plan_.settings, Utf8ToGbk(entry_.room));
      if (stop_.Stopped()) break;
      if (const std::string problem = ReadProblem(room); !problem.empty()) {
        Report(WatchState::ReadFailed, problem, {});
        continue;
      }
      // A readable page that lists no rows counts as not live, just like a replaying or offline
      // room.
      if (room.outcome != BroadcastOutcome::Streams || room.rows.empty()) {
        Report(WatchState::Waiting, {}, {});
        continue;
      }
      Record(room);
    }
    Report(WatchState::Stopped, {}, {});
  }

  // Records the live room until its recording ends, then reports it waiting again.
  void Record(const RoomResult& room) {
    const Text quality = Utf8ToGbk(entry_.quality);
    const auto same = std::find_if(room.rows.begin(), room.rows.end(),
                                   [&](const StreamRow& row) { return row.quality == quality; });
    // A quality that no row matches gives the first row.
    const StreamRow& row = same != room.rows.end() ? *same : room.rows.front();

    OutputPlan plan;
    plan.nameTemplate = plan_.nameTemplate;
    plan.room = entry_.room;
    plan.quality = GbkToUtf8(row.quality);
    plan.segmentTime = plan_.segmentTime;
    plan.segmentSize = plan_.segmentSize;
    RecordingOutput output(std::move(plan));
    // If the output cannot be created, its error is reported as ReadFailed and the room is looked
    // up again after the next interval.
    if (!output.Good()) {
      Report(WatchState::ReadFailed, output.Error(), {});
      return;
    }
    RecordingSource source;
    source.address = row.address;
    source.quality = row.quality;
    // Reconnects look up room.room, the name the first lookup asked for, which is already GBK.
    source.lookUp = [this, room = room.room] { return ResolveRoom(plan_.settings, room); };
    source.fetch = [this](const StreamRequest& request) {
      return StreamFetch(request, plan_.settings);
    };
    RecordingOptions options = plan_.recording;
    // With no duration, a broadcast is recorded until it ends or the room is stopped.
    options.duration.reset();
    Recorder recorder(std::move(source), std::move(options), output);
    Report(WatchState::Recording, {}, output.CurrentFile());
    const RecordingResult result = recorder.Run(
        stop_,
        [&](const RecordingEvent& event) {
          // A lost stream reports Reconnecting with its reason; a resumed one, or a file notice
          // with its text, reports Recording with the current file.
          if (const auto* lost = std::get_if<StreamLost>(&event)) {
            Report(WatchState::Reconnecting, lost->reason, output.CurrentFile());
          } else if (std::holds_alternative<StreamResumed>(event)) {
            Report(WatchState::Recording, {}, output.CurrentFile());
          } else if (const auto* notice = std::get_if<FileNotice>(&event)) {
            Report(WatchState::Recording, FileNoticeText(*notice), output.CurrentFile());
          }
        },
        [&](const RecordingProgress& progress) {
          if (reports_.progress) reports_.progress({entry_.room, output.CurrentFile(), progress});
        });
    const char* end = EndText(result);
    Report(WatchState::Waiting, end != nullptr ? end : result.reason, {});
  }

  // Reports a state, unless it is the state and detail reported last.
  void Report(WatchState state, std::string detail, std::filesystem::path file) {
    // reported_ starts empty, so the first report always goes out; a repeat of state, detail and
    // file is dropped, such as the same problem from each failed lookup.
    if (state == reported_ && detail == reportedDetail_ && file == reportedFile_) return;
    reported_ = state;
    reportedDetail_ = detail;
    reportedFile_ = file;
    if (reports_.change) reports_.change({entry_.room, state, std::move(detail), std::move(file)});
  }

  const WatchPlan& plan_;
  const Reports& reports_;
  const WatchEntry entry_;
  StopSource stop_;
  std::optional<WatchState> reported_;
  std::string reportedDetail_;
  std::filesystem::path reportedFile_;
  std::thread thread_;
};

Watcher::Watcher(WatchPlan plan, Reports reports)
    : plan_(std::move(plan)), reports_(std::move(reports)) {}

Watcher::~Watcher() {
  StopAll();
}

bool Watcher::Watch(const WatchEntry& entry) {
  const std::lock_guard lock(mutex_);
  auto& slot = rooms_[entry.room];
  // operator[] has just made an empty slot, which is filled below; a filled slot means the room is
  // already watched.
  if (slot) return false;
  // A moment apart per room watched now, so that rooms started together are not asked at once.
  const auto others = static_cast<int>(rooms_.size() - 1);
  slot = std::make_unique<RoomWatch>(plan_, reports_, entry, kFirstLookupsApart * others);
  return true;
}

void Watcher::Stop(const std::string& room) {
  std::unique_ptr<RoomWatch> watch;
  {
    const std::lock_guard lock(mutex_);
    const auto found = rooms_.find(room);
    if (found == rooms_.end()) return;
    // The watch is taken out of the map under the lock, so Watch and Stop calls for other rooms
    // are not held up while its thread ends.
    watch = std::move(found->second);
    rooms_.erase(found);
  }
  watch.reset();  // stops it and waits, outside the lock
}

void Watcher::StopAll() {
  std::map<std::string, std::unique_ptr<RoomWatch>> rooms;
  {
    const std::lock_guard lock(mutex_);
    // Swapping empties rooms_ under the lock, so the joins below run without it.
    rooms.swap(rooms_);
  }
  // Every room is told at once, so that their recordings end together; then each is waited for.
  std::vector<std::thread> stoppers;
  for (auto& entry : rooms) {
    RoomWatch* watch = entry.second.get();
    // Each Stop joins its own room's thread, so calling them one after another would end the
    // recordings one at a time.
    stoppers.emplace_back([watch] { watch->Stop(); });
  }
  for (std::thread& stopper : stoppers)
    stopper.join();
}

}  // namespace quillane
