#pragma once

// Watching from the window: the rooms of the saved watch list (the file the console's watch
// reads and writes too) are watched while the window is open, and each one is recorded into the
// recordings folder while it is live. The watcher's reports come from its rooms' threads and are
// applied here on the window's thread; 录制列表 shows them.

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/WatchRows.h"
#include "http/ConnectionSettings.h"
#include "record/Watcher.h"

namespace quillane {

class WindowWatcher : public QObject {
 public:
  // `listPath`: the saved list (nullopt: none is kept); `folder`: where the recordings go, each
  // room's in a folder of its own.
  WindowWatcher(ConnectionSettings settings, std::optional<std::filesystem::path> listPath,
                std::filesystem::path folder);
  ~WindowWatcher() override;  // every recording is finished first
  WindowWatcher(const WindowWatcher&) = delete;
  WindowWatcher& operator=(const WindowWatcher&) = delete;

  // Reads the saved list and watches every room in it.
  void Start();

  const std::vector<WatchedRoomView>& Rooms() const { return rooms_; }
  // What went wrong with the saved list (it could not be read or written); empty when nothing.
  const std::string& Problem() const { return problem_; }

  // Adds the room to the list and watches it. A room already there keeps its quality and, while
  // it records, its recording; a stopped one is watched again.
  void Add(const WatchEntry& entry);
  // Ends the room's recording cleanly and stops watching it; it stays listed, stopped.
  void Stop(const std::string& room);
  // Stop(), and the room leaves the list.
  void Remove(const std::string& room);
  // Whether a room records now (or seeks its stream again).
  bool Recording() const;
  // Ends every recording cleanly and stops watching.
  void StopAll();

  // Called on the window's thread after the rooms changed.
  void SetChangedHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  WatchedRoomView* Find(const std::string& room);
  void StopWatching(const std::string& room);
  void SaveChange(const std::function<std::vector<WatchEntry>(std::vector<WatchEntry>)>& change);
  void Changed();

  std::optional<std::filesystem::path> listPath_;
  std::unique_ptr<Watcher> watcher_;
  std::vector<WatchedRoomView> rooms_;
  std::string problem_;
  bool listWritable_ = true;  // false when the saved list is there but could not be used
  std::function<void()> changed_;
  std::set<std::string> ignored_;  // rooms whose stopped thread's reports are still queued
};

}  // namespace quillane
