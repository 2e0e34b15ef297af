/*
 * The watch of one room: Run waits its turn, looks the room up, records it while it is live and
 * then picks how long to wait before the next look. LookAndRecord sorts each look into a Found,
 * and NextWait turns that into a wait using failedLooks_, comebackLook_ and sinceEnd_, which
 * persist between looks. Record takes the room's lock, chooses the quality, runs the recording and
 * turns its events into states. Every state goes out through Report, which drops a repeat of the
 * last one, and live_ lets WentOffline be emitted once per broadcast.
 */
#include "service/WatchedRoom.h"

#include <random>

#include "platform/Environment.h"
#include "platform/Utf8Path.h"
#include "room/QualityChoice.h"
#include "room/RoomReadText.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

// The interval is stretched or shrunk by up to this share: an interval of 60000 ms becomes a wait
// between 54000 and 66000 ms.
constexpr double kIntervalJitter = 0.1;
// How soon a room that another program records is looked at again, unless the interval is shorter.
constexpr std::chrono::milliseconds kElsewhereAgain{10'000};

// A name for the room's lock that any room name can have: its bytes in hexadecimal.
std::string LockFileName(const std::string& room) {
  // For example, the room "ab" gets the name "6162.lock".
  static const char kDigits[] = "0123456789abcdef";
  std::string name;
  for (const char c : room) {
    const auto byte = static_cast<unsigned char>(c);
    name += kDigits[byte >> 4];
    name += kDigits[byte & 0xF];
  }
  return name + ".lock";
}

double Random() {
  // Each thread seeds its own engine once, so threads never share its state.
  thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

std::chrono::milliseconds Jittered(std::chrono::milliseconds interval) {
  // Because Random() is in [0, 1), the factor is in [0.9, 1.1).
  const double factor = 1.0 - kIntervalJitter + 2.0 * kIntervalJitter * Random();
  return std::chrono::milliseconds(
      static_cast<std::int64_t>(static_cast<double>(interval.count()) * factor));
}

StateChanged State(JobState state, std::string reason = {}, std::filesystem::path file = {},
                   std::string note = {}) {
  StateChanged change;
  change.state = state;
  change.reason = std::move(reason);
  change.file = std::move(file);
  change.note = std::move(note);
  return change;
}

// The comparison includes `ended`, so a Waiting state with a different end is reported again.
bool SameState(const StateChanged& a, const StateChanged& b) {
  return a.state == b.state && a.reason == b.reason && a.ended == b.ended && a.file == b.file &&
         a.note == b.note;
}

}  // namespace

WatchedRoom::WatchedRoom(const JobFactory& factory, LookPacer& pacer, WatchPlan plan,
                         WatchEntry entry, EmitEvent emit)
    : factory_(factory),
      pacer_(pacer),
      plan_(std::move(plan)),
      entry_(std::move(entry)),
      emit_(std::move(emit)) {}

void WatchedRoom::Run(const StopSource& stop) {
  const StopScope scope(stop);
  Report(State(JobState::Waiting));
  // The first pass waits 0 ms, and the loop ends as soon as the sleep or the pacer's turn returns
  // false.
  for (std::chrono::milliseconds wait{0}; stop.SleepFor(wait) && pacer_.WaitTurn(stop);) {
    const Found found = LookAndRecord(stop);
    // A stop during the look leaves at once, without touching the counters that NextWait keeps.
    if (stop.Stopped()) break;
    wait = NextWait(found);
  }
  // The controller takes Stopped as the watch's last word and forgets the job.
  Report(State(JobState::Stopped));
}

WatchedRoom::Found WatchedRoom::LookAndRecord(const StopSource& stop) {
  const RoomResult room = factory_.LookUp(Utf8ToGbk(entry_.room));
  // A look cut short by a stop counts as offline, and Run leaves right after it.
  if (stop.Stopped()) return Found::Offline;
  if (room.failure) {
    // The server's wait is kept for NextWait; a look that answered clears it.
    retryAfter_ = room.failure->retryAfter.value_or(std::chrono::seconds(0));
    emit_(LookFailed{room.failure->reason});
    Report(State(JobState::ReadFailed, room.failure->reason));
    return Found::Failed;
  }
  retryAfter_ = std::chrono::seconds(0);
  if (room.outcome != BroadcastOutcome::Streams) {
    const bool wasLive = live_;
    OfflineNow();
    Report(State(JobState::Waiting));
    // Only the first offline look after a live one returns BroadcastEnded, which restarts the
    // comeback looks.
    return wasLive ? Found::BroadcastEnded : Found::Offline;
  }
  if (const std::optional<std::string> unreadable = RoomUnreadable(room)) {
    emit_(LookFailed{*unreadable});
    Report(State(JobState::ReadFailed, *unreadable));
    return Found::Failed;
  }
  if (room.rows.empty()) {
    const bool wasLive = live_;
    OfflineNow();
    Report(State(JobState::Waiting));
    return wasLive ? Found::BroadcastEnded : Found::Offline;
  }
  // Record returns false only when another program holds the room's lock.
  return Record(room, stop) ? Found::BroadcastEnded : Found::Elsewhere;
}

// The interval, jittered; after a broadcast's end the comeback looks first; after a failed look
// the backoff, or the server's Retry-After when that is longer.
std::chrono::milliseconds WatchedRoom::NextWait(Found found) {
  using std::chrono::milliseconds;
  // With an interval of 60 s and a longest backoff of 600 s, failures wait 120, 240 and 480 s,
  // then 600 s from then on; a longer Retry-After wins.
  if (found == Found::Failed) {
    ++failedLooks_;
    milliseconds backoff = plan_.interval;
    for (int i = 0; i < failedLooks_ && backoff < plan_.longestBackoff; ++i)
      backoff *= 2;
    // The max keeps the interval as the floor when it exceeds longestBackoff.
    backoff = std::min(backoff, std::max(plan_.longestBackoff, plan_.interval));
    return std::max<milliseconds>(backoff, retryAfter_);
  }
  failedLooks_ = 0;
  // Another program records it: looked at again soon, to take over when that one ends.
  if (found == Found::Elsewhere) return std::min(plan_.interval, kElsewhereAgain);
  // The look count is not reset on Offline, so offline looks go on through the remaining comeback
  // looks.
  if (found == Found::BroadcastEnded) {
    comebackLook_ = 0;
    sinceEnd_ = milliseconds(0);
  }
  if (comebackLook_ < plan_.comebackLooks.size()) {
    const milliseconds at = plan_.comebackLooks[comebackLook_++];
    // sinceEnd_ holds the offset of the last look; with 5, 10, 20 and 30 s the waits are 5, 5, 10
    // and 10 s, and the max with 0 covers offsets not in ascending order.
    const milliseconds wait = std::max(milliseconds(0), at - sinceEnd_);
    sinceEnd_ = at;
    return wait;
  }
  return Jittered(plan_.interval);
}

std::optional<platform::FileLock> WatchedRoom::LockRoom(std::string& holder) const {
  // Without a lock folder, an untaken FileLock is returned, so Record records.
  if (!plan_.roomLocks) return platform::FileLock();
  std::error_code ignored;
  std::filesystem::create_directories(*plan_.roomLocks, ignored);
  const std::string path = platform::PathToUtf8(*plan_.roomLocks / LockFileName(entry_.room));
  platform::FileLock lock;
  if (const platform::FileResult taken = lock.Take(path, platform::FileLock::Wait::No)) {
    // Any failure other than InUse records without a lock, so a lock folder that cannot be used
    // does not stop recording.
    if (taken->problem != platform::FileProblem::InUse) return platform::FileLock();  // no lock
    // The note left by the holder names it in the Elsewhere state.
    holder = platform::ReadLockNote(path);
    return std::nullopt;
  }
  lock.SetNote("process " + std::to_string(platform::ProcessNumber()));
  return lock;
}

// Records the live room until its recording ends, then reports it waiting again.
bool WatchedRoom::Record(const RoomResult& room, const StopSource& stop) {
  std::string holder;
  const std::optional<platform::FileLock> lock = LockRoom(holder);
  if (!lock) {
    Report(State(JobState::Elsewhere, holder.empty() ? std::string("another program") : holder));
    return false;
  }
  const QualityChoice choice = ChooseQuality(room.rows, entry_.quality, MissingQuality::TakeFirst);
  // rows is not empty here: LookAndRecord returned before for an empty list.
  const StreamRow& row = *choice.row;
  WentLive live{row.quality, std::nullopt};
  if (choice.substituted) live.substitution = QualitySubstitutionText(entry_.quality, row.quality);
  // live_ is set first, so the next offline look emits WentOffline and returns BroadcastEnded.
  live_ = true;
  emit_(live);
  const std::string note = live.substitution.value_or("");

  OutputPlan output;
  output.nameTemplate = plan_.nameTemplate;
  output.segmentTime = plan_.segmentTime;
  output.segmentSize = plan_.segmentSize;
  PreparedRecording prepared = factory_.Prepare(room.room, row, std::move(output));
  if (!prepared.output->Good()) {
    Report(State(JobState::ReadFailed, prepared.output->Error()));
    // Returns true, so the next waits are the comeback looks.
    return true;
  }
  RecordingOptions options = plan_.recording;
  options.duration.reset();
  const RecordingOutput& file = *prepared.output;
  const RecordingResult result =
      RunRecording(prepared, std::move(options), stop, [&](JobEventValue event) {
        if (const auto* started = std::get_if<RecordingStarted>(&event)) {
          // Connecting becomes Recording only with the first byte, in the Progressed branch.
          Report(State(JobState::Connecting, {}, started->file, note));
        } else if (const auto* progressed = std::get_if<Progressed>(&event)) {
          // Recording from the first byte on.
          if (reported_ && reported_->state == JobState::Connecting &&
              progressed->progress.bytes > 0)
            Report(State(JobState::Recording, {}, progressed->file, note));
        } else if (const auto* told = std::get_if<RecordingEvent>(&event)) {
          if (const auto* lost = std::get_if<StreamLost>(told)) {
            // Reconnecting carries the loss's reason and no quality note.
            Report(State(JobState::Reconnecting, lost->reason, file.CurrentFile()));
          } else if (std::holds_alternative<StreamResumed>(*told)) {
            Report(State(JobState::Recording, {}, file.CurrentFile(), note));
          } else if (const auto* notice = std::get_if<FileNotice>(told)) {
            Report(State(JobState::Recording, FileNoticeText(*notice), file.CurrentFile(), note));
          }
        }
        // Every event is also passed on as it came, after any state it caused.
        emit_(std::move(event));
      });
  if (result.end == RecordingEnd::RoomOffline) OfflineNow();
  // The Waiting state carries the reason and the kind of end of the recording.
  StateChanged waiting = State(JobState::Waiting, result.reason);
  waiting.ended = result.end;
  Report(std::move(waiting));
  return true;
}

void WatchedRoom::OfflineNow() {
  if (!live_) return;
  live_ = false;
  emit_(WentOffline{});
}

// Reports a state, unless it is the state reported last.
void WatchedRoom::Report(StateChanged change) {
  if (reported_ && SameState(*reported_, change)) return;
  reported_ = change;
  emit_(std::move(change));
}

}  // namespace quillane
