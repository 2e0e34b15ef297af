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
  if (room.job != 0) service_.StopAndWait(room.job);
  room.job = 0;
  room.state = JobState::Stopped;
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
  if (room->job == 0) {
    room->job = service_.Watch(room->entry, plan_);
    room->state = JobState::Waiting;
  }
}

void WatchController::Stop(const std::string& room) {
  if (WatchedRoomView* view = Find(room)) StopWatching(*view);
}

void WatchController::Remove(const std::string& room) {
  if (WatchedRoomView* view = Find(room)) StopWatching(*view);
  rooms_.erase(std::remove_if(rooms_.begin(), rooms_.end(),
                              [&](const WatchedRoomView& view) { return view.entry.room == room; }),
               rooms_.end());
  SaveChange([&](std::vector<WatchEntry> saved) { return WithoutRoom(std::move(saved), room); });
}

bool WatchController::Recording() const {
  return std::any_of(rooms_.begin(), rooms_.end(), [](const WatchedRoomView& room) {
    return room.state == JobState::Recording || room.state == JobState::Reconnecting;
  });
}

void WatchController::StopAll() {
  for (WatchedRoomView& room : rooms_) {
    if (room.job != 0) service_.Stop(room.job);
  }
  for (WatchedRoomView& room : rooms_)
    StopWatching(room);
}

bool WatchController::Apply(const JobEvent& event) {
  if (event.job == 0) return false;
  const auto found = std::find_if(rooms_.begin(), rooms_.end(), [&](const WatchedRoomView& view) {
    return view.job == event.job;
  });
  if (found == rooms_.end()) return false;  // a job of another front end, or one stopped here
  WatchedRoomView& room = *found;
  if (const auto* change = std::get_if<StateChanged>(&event.what)) {
    room.state = change->state;
    room.detail = change->reason;
    room.note = change->note;
    if (change->state == JobState::Recording && change->file != room.file) {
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
