#pragma once

// A watched room, run on its job's thread: it looks the room up every interval (shortened or
// lengthened at random by up to a tenth, so that many rooms are not asked at once), and when the
// room is live records it with the recorder's reconnects and segments into files named by the
// plan; when the broadcast ends it goes back to watching. A quality the room lacks gives its
// first row, and the state says so. One room is never asked twice at once.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "http/StopSource.h"
#include "service/JobFactory.h"
#include "service/RecordingRun.h"
#include "service/WatchPlan.h"

namespace quillane {

class WatchedRoom {
 public:
  WatchedRoom(const JobFactory& factory, WatchPlan plan, WatchEntry entry, EmitEvent emit);

  // Watches until `stop`; the first lookup after `firstDelay`. Stopped is the last event.
  void Run(const StopSource& stop, std::chrono::milliseconds firstDelay);

 private:
  void Record(const RoomResult& room, const StopSource& stop);
  void OfflineNow();
  void Report(StateChanged change);

  const JobFactory& factory_;
  const WatchPlan plan_;
  const WatchEntry entry_;
  const EmitEvent emit_;
  bool live_ = false;  // the last lookup or recording found the room live
  std::optional<StateChanged> reported_;
};

}  // namespace quillane
