#include "gui/WindowWatcher.h"

#include <QMetaObject>
#include <algorithm>

#include "app/WatchList.h"
#include "platform/Utf8Path.h"

namespace quillane {

namespace {

WatchedRoomView ViewOf(const WatchEntry& entry) {
  WatchedRoomView view;
  view.entry = entry;
  return view;
}

}  // namespace

WindowWatcher::WindowWatcher(ConnectionSettings settings,
                             std::optional<std::filesystem::path> listPath,
                             std::filesystem::path folder)
    : listPath_(std::move(listPath)) {
  WatchPlan plan;
  plan.settings = std::move(settings);
  plan.nameTemplate = platform::PathToUtf8(folder / "{room}" / "{room}-{date}-{time}.flv");
  // Reports go to the window's thread; they are dropped once the watcher is gone.
  Watcher::Reports reports;
  reports.change = [this](const WatchChange& change) {
    QMetaObject::invokeMethod(
        this,
        [this, change] {
          if (ignored_.count(change.room) > 0) return;
          if (WatchedRoomView* room = Find(change.room)) {
            ApplyChange(*room, change);
            Changed();
          }
        },
        Qt::QueuedConnection);
  };
  reports.progress = [this](const WatchProgress& progress) {
    QMetaObject::invokeMethod(
        this,
        [this, progress] {
          if (ignored_.count(progress.room) > 0) return;
          if (WatchedRoomView* room = Find(progress.room)) {
            ApplyProgress(*room, progress);
            Changed();
          }
        },
        Qt::QueuedConnection);
  };
  watcher_ = std::make_unique<Watcher>(std::move(plan), std::move(reports));
}

WindowWatcher::~WindowWatcher() {
  StopAll();
}

void WindowWatcher::Start() {
  if (!listPath_) return;
  WatchListFile list = ReadWatchList(*listPath_);
  problem_ = list.problem;
  listWritable_ = list.writable;
  for (const WatchEntry& entry : list.rooms) {
    rooms_.push_back(ViewOf(entry));
    watcher_->Watch(entry);
  }
  Changed();
}

WatchedRoomView* WindowWatcher::Find(const std::string& room) {
  const auto found = std::find_if(rooms_.begin(), rooms_.end(), [&](const WatchedRoomView& view) {
    return view.entry.room == room;
  });
  return found != rooms_.end() ? &*found : nullptr;
}

// The saved list changes by one room at a time, read afresh just before: a room the console added
// or removed meanwhile stays as the console left it. A saved list that could not be read (or
// kept aside) is not written over: the rooms are watched for this session only, and the problem
// stays said.
void WindowWatcher::SaveChange(
    const std::function<std::vector<WatchEntry>(std::vector<WatchEntry>)>& change) {
  if (!listPath_ || !listWritable_) return;
  WatchListFile saved = ReadWatchList(*listPath_);
  if (!saved.writable) {
    problem_ = saved.problem;
    return;
  }
  problem_ = WriteWatchList(*listPath_, change(std::move(saved.rooms)));
  if (problem_.empty()) problem_ = saved.problem;
}

// The room's thread has ended, and every report it made is queued already: those are passed
// over until a marker queued behind them says that the reports that follow are new.
void WindowWatcher::StopWatching(const std::string& room) {
  watcher_->Stop(room);
  ignored_.insert(room);
  QMetaObject::invokeMethod(
      this, [this, room] { ignored_.erase(room); }, Qt::QueuedConnection);
}

void WindowWatcher::Changed() {
  if (changed_) changed_();
}

// A room already listed keeps its quality (the window adds by number alone) and its recording;
// one that was stopped is watched again.
void WindowWatcher::Add(const WatchEntry& entry) {
  if (entry.room.empty()) return;
  WatchedRoomView* room = Find(entry.room);
  if (room == nullptr) {
    rooms_.push_back(ViewOf(entry));
    room = &rooms_.back();
    SaveChange([&](std::vector<WatchEntry> saved) {
      const bool listed = std::any_of(saved.begin(), saved.end(),
                                      [&](const WatchEntry& e) { return e.room == entry.room; });
      if (!listed) saved.push_back(entry);
      return saved;
    });
  }
  if (watcher_->Watch(room->entry)) room->state = WatchState::Waiting;
  Changed();
}

void WindowWatcher::Stop(const std::string& room) {
  StopWatching(room);
  if (WatchedRoomView* view = Find(room)) view->state = WatchState::Stopped;
  Changed();
}

void WindowWatcher::Remove(const std::string& room) {
  StopWatching(room);
  rooms_.erase(std::remove_if(rooms_.begin(), rooms_.end(),
                              [&](const WatchedRoomView& view) { return view.entry.room == room; }),
               rooms_.end());
  SaveChange([&](std::vector<WatchEntry> saved) { return WithoutRoom(std::move(saved), room); });
  Changed();
}

bool WindowWatcher::Recording() const {
  return std::any_of(rooms_.begin(), rooms_.end(), [](const WatchedRoomView& room) {
    return room.state == WatchState::Recording || room.state == WatchState::Reconnecting;
  });
}

void WindowWatcher::StopAll() {
  if (watcher_) watcher_->StopAll();
  for (WatchedRoomView& room : rooms_)
    room.state = WatchState::Stopped;
}

}  // namespace quillane
