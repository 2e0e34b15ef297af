#pragma once

// Watching from the window: the watch controller of the saved list, its rooms watched through
// the service while the window is open, each recorded into the recordings folder while it is
// live; the list is read again every second, so that a room a console adds or removes shows. The
// service's events come to the window's thread and are applied there; 录制列表 shows them.

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "service/RecordingService.h"
#include "service/WatchController.h"

namespace quillane {

class WindowWatcher {
 public:
  // `listPath`: the saved list (nullopt: none is kept); `folder`: where the recordings go, each
  // room's in a folder of its own.
  WindowWatcher(RecordingService& service, std::optional<std::filesystem::path> listPath,
                const std::filesystem::path& folder);
  WindowWatcher(const WindowWatcher&) = delete;
  WindowWatcher& operator=(const WindowWatcher&) = delete;

  // Reads the saved list and watches every room in it.
  void Start();

  const std::vector<WatchedRoomView>& Rooms() const { return controller_.Rooms(); }
  const std::string& Problem() const { return controller_.Problem(); }
  void Add(const WatchEntry& entry);
  void Stop(const std::string& room);
  void Remove(const std::string& room);
  bool Recording() const { return controller_.Recording(); }
  // What is done with the parts of the watches that begin from now on.
  void SetConversion(PartConversion conversion) { controller_.SetConversion(conversion); }
  void StopAll();

  // Called on the window's thread after the rooms changed.
  void SetChangedHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  void Changed();

  QObject context_;  // where the service's events arrive
  QTimer follow_;    // reads the saved list again, for what other programs changed
  WatchController controller_;
  std::function<void()> changed_;
  // Last: gone first, so that no event is posted while the rest goes.
  RecordingService::Subscription subscription_;
};

}  // namespace quillane
