#include "service/WatchController.h"

#include <algorithm>

#include "service/WatchList.h"

namespace quillane {

WatchController::WatchController(RecordingService& service, WatchPlan plan,
                                 std::optional<std::filesystem::path> listPath)
    : service_(service), plan_(std::move(plan)), listPath_(std::move(listPath)) {}

WatchController::~WatchController() {
  StopAll();
}

void WatchController::Start() {
  if (!listPath_) return;
  WatchListFile list = ReadWatchList(*listPath_);
  problem_ = list.problem;
  listWritable_ = list.writable;
  for (const WatchEntry& entry : list.rooms) {
    if (Find(entry.room) != nullptr) continue;
    WatchedRoomView view;
    view.entry = entry;
    view.job = service_.Watch(entry, plan_);
    started_.insert(view.job);
    rooms_.push_back(std::move(view));
  }
}

WatchedRoomView* WatchController::Find(const std::string& room) {
  const auto found = std::find_if(rooms_.begin(), rooms_.end(), [&](const WatchedRoomView& view) {
    return view.entry.room == room;
  });
  return found != rooms_.end() ? &*found : nullptr;
}

// The saved list changes by one room at a time under its lock, read afresh: a room the console
// added or removed meanwhile stays as the console left it. A saved list that could not be read (or
// kept aside) is not written over: the rooms are watched for this session only, and the problem
// stays said.
void WatchController::SaveChange(const RoomsChange& change) {
  if (!listPath_ || !listWritable_) return;
  problem_ = UpdateWatchList(*listPath_, change).problem;
}

void WatchController::StopWatching(WatchedRoomView& room) {
  room.watchAgain = false;
  if (room.job == 0 || room.state == JobState::Stopping) return;
  service_.Stop(room.job);
  room.state = JobState::Stopping;
}

void WatchController::WatchNow(WatchedRoomView& room) {
  room.job = service_.Watch(room.entry, plan_);
  started_.insert(room.job);
  room.state = JobState::Waiting;
}

// A room already listed keeps its quality (the window adds by number alone) and its recording;
// one that was stopped is watched again.
void WatchController::Add(const WatchEntry& entry) {
  if (entry.room.empty()) return;
  WatchedRoomView* room = Find(entry.room);
  if (room == nullptr) {
    WatchedRoomView view;
    view.entry = entry;
    rooms_.push_back(std::move(view));
    room = &rooms_.back();
    SaveChange([&](std::vector<WatchEntry> saved) {
      const bool listed = std::any_of(saved.begin(), saved.end(),
                                      [&](const WatchEntry& e) { return e.room == entry.room; });
      if (!listed) saved.push_back(entry);
      return saved;
    });
  }
  if (room->state == JobState::Stopping) {
    room->watchAgain = true;
  } else if (room->job == 0) {
    WatchNow(*room);
  }
}

void WatchController::Stop(const std::string& room) {
  if (WatchedRoomView* view = Find(room)) StopWatching(*view);
}

void WatchController::Remove(const std::string& room) {
  if (WatchedRoomView* view = Find(room); view != nullptr && view->job != 0) {
    StopWatching(*view);
    leaving_.push_back(view->job);
  }
  rooms_.erase(std::remove_if(rooms_.begin(), rooms_.end(),
                              [&](const WatchedRoomView& view) { return view.entry.room == room; }),
               rooms_.end());
  SaveChange([&](std::vector<WatchEntry> saved) { return WithoutRoom(std::move(saved), room); });
}

bool WatchController::Follow() {
  if (!listPath_ || !listWritable_) return false;
  const WatchListFile saved = ReadWatchList(*listPath_);
  if (!saved.writable) return false;
  bool changed = false;
  for (const WatchEntry& entry : saved.rooms) {
    if (Find(entry.room) != nullptr) continue;
    WatchedRoomView view;
    view.entry = entry;
    WatchNow(view);
    rooms_.push_back(std::move(view));
    changed = true;
  }
  for (auto it = rooms_.begin(); it != rooms_.end();) {
    const bool listed =
        std::any_of(saved.rooms.begin(), saved.rooms.end(),
                    [&](const WatchEntry& entry) { return entry.room == it->entry.room; });
    if (listed) {
      ++it;
      continue;
    }
    if (it->job != 0) {
      StopWatching(*it);
      leaving_.push_back(it->job);
    }
    it = rooms_.erase(it);
    changed = true;
  }
  return changed;
}

bool WatchController::Recording() const {
  return std::any_of(rooms_.begin(), rooms_.end(), [](const WatchedRoomView& room) {
    return room.state == JobState::Recording || room.state == JobState::Reconnecting;
  });
}

void WatchController::StopAll() {
  // The watches of rooms that left the list, still ending, included; told all at once, so that
  // their recordings end together, then each waited for.
  std::vector<JobId> jobs = std::move(leaving_);
  leaving_.clear();
  for (WatchedRoomView& room : rooms_) {
    if (room.job != 0) jobs.push_back(room.job);
    room.job = 0;
    room.watchAgain = false;
    room.state = JobState::Stopped;
  }
  for (const JobId job : jobs)
    service_.Stop(job);
  for (const JobId job : jobs)
    service_.StopAndWait(job);
}

void WatchController::SetConversion(PartConversion conversion) {
  plan_.conversion = conversion;
  for (const WatchedRoomView& room : rooms_) {
    if (room.job != 0) service_.SetConversion(room.job, conversion);
  }
}

bool WatchController::Apply(const JobEvent& event) {
  if (event.job == 0) return false;
  // A part is made into MP4 after it was recorded, maybe after its watch ended: it is the room's
  // when one of this controller's watches recorded it (not a recording by hand of that room).
  const bool began = std::holds_alternative<ConversionBegan>(event.what);
  if (const auto* ended = std::get_if<ConversionEnded>(&event.what); ended || began) {
    WatchedRoomView* room = started_.count(event.job) ? Find(event.room) : nullptr;
    if (room == nullptr) return false;
    if (began) {
      ++room->converting;
    } else {
      room->converting = std::max(0, room->converting - 1);
      room->conversionProblem = ended->failure.value_or("");
      // Its file is the MP4 now, the FLV gone.
      if (!ended->failure && room->file == ended->flv) room->file = ended->mp4;
    }
    return true;
  }
  const auto found = std::find_if(rooms_.begin(), rooms_.end(), [&](const WatchedRoomView& view) {
    return view.job == event.job;
  });
  if (found == rooms_.end()) {
    // A job of another front end, or the watch of a room that left the list: once that has
    // said its last word it is forgotten.
    if (const auto* change = std::get_if<StateChanged>(&event.what);
        change != nullptr && change->state == JobState::Stopped) {
      leaving_.erase(std::remove(leaving_.begin(), leaving_.end(), event.job), leaving_.end());
    }
    return false;
  }
  WatchedRoomView& room = *found;
  if (const auto* change = std::get_if<StateChanged>(&event.what)) {
    if (change->state == JobState::Stopped) {
      // Its last word: the watch has ended.
      room.job = 0;
      room.state = JobState::Stopped;
      if (room.watchAgain) {
        room.watchAgain = false;
        WatchNow(room);
      }
      return true;
    }
    if (room.state == JobState::Stopping) return false;
    room.state = change->state;
    room.detail = change->reason;
    room.note = change->note;
    const bool live = change->state == JobState::Connecting || change->state == JobState::Recording;
    if (live && change->file != room.file) {
      room.file = change->file;
      room.progress = {};
    }
    return true;
  }
  if (const auto* progressed = std::get_if<Progressed>(&event.what)) {
    room.file = progressed->file;
    room.progress = progressed->progress;
    return true;
  }
  return false;
}

}  // namespace quillane
