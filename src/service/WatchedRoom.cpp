#include "service/WatchedRoom.h"

#include <random>

#include "room/QualityChoice.h"
#include "room/RoomReadText.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

constexpr double kIntervalJitter = 0.1;

double Random() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

std::chrono::milliseconds Jittered(std::chrono::milliseconds interval) {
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

bool SameState(const StateChanged& a, const StateChanged& b) {
  return a.state == b.state && a.reason == b.reason && a.ended == b.ended && a.file == b.file &&
         a.note == b.note;
}

}  // namespace

WatchedRoom::WatchedRoom(const JobFactory& factory, WatchPlan plan, WatchEntry entry,
                         EmitEvent emit)
    : factory_(factory), plan_(std::move(plan)), entry_(std::move(entry)), emit_(std::move(emit)) {}

void WatchedRoom::Run(const StopSource& stop, std::chrono::milliseconds firstDelay) {
  const StopScope scope(stop);
  Report(State(JobState::Waiting));
  for (std::chrono::milliseconds wait = firstDelay; stop.SleepFor(wait);
       wait = Jittered(plan_.interval)) {
    const RoomResult room = factory_.LookUp(Utf8ToGbk(entry_.room));
    if (stop.Stopped()) break;
    if (room.failure) {
      emit_(LookFailed{room.failure->reason});
      Report(State(JobState::ReadFailed, room.failure->reason));
      continue;
    }
    if (room.outcome != BroadcastOutcome::Streams) {
      OfflineNow();
      Report(State(JobState::Waiting));
      continue;
    }
    if (const std::optional<std::string> unreadable = RoomUnreadable(room)) {
      emit_(LookFailed{*unreadable});
      Report(State(JobState::ReadFailed, *unreadable));
      continue;
    }
    if (room.rows.empty()) {
      OfflineNow();
      Report(State(JobState::Waiting));
      continue;
    }
    Record(room, stop);
  }
  Report(State(JobState::Stopped));
}

// Records the live room until its recording ends, then reports it waiting again.
void WatchedRoom::Record(const RoomResult& room, const StopSource& stop) {
  const QualityChoice choice = ChooseQuality(room.rows, entry_.quality, MissingQuality::TakeFirst);
  const StreamRow& row = *choice.row;
  WentLive live{row.quality, std::nullopt};
  if (choice.substituted) live.substitution = QualitySubstitutionText(entry_.quality, row.quality);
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
    return;
  }
  RecordingOptions options = plan_.recording;
  options.duration.reset();
  const RecordingOutput& file = *prepared.output;
  const RecordingResult result =
      RunRecording(prepared, std::move(options), stop, [&](JobEventValue event) {
        if (const auto* started = std::get_if<RecordingStarted>(&event)) {
          Report(State(JobState::Recording, {}, started->file, note));
        } else if (const auto* told = std::get_if<RecordingEvent>(&event)) {
          if (const auto* lost = std::get_if<StreamLost>(told)) {
            Report(State(JobState::Reconnecting, lost->reason, file.CurrentFile()));
          } else if (std::holds_alternative<StreamResumed>(*told)) {
            Report(State(JobState::Recording, {}, file.CurrentFile(), note));
          } else if (const auto* notice = std::get_if<FileNotice>(told)) {
            Report(State(JobState::Recording, FileNoticeText(*notice), file.CurrentFile(), note));
          }
        }
        emit_(std::move(event));
      });
  if (result.end == RecordingEnd::RoomOffline) OfflineNow();
  StateChanged waiting = State(JobState::Waiting, result.reason);
  waiting.ended = result.end;
  Report(std::move(waiting));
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
