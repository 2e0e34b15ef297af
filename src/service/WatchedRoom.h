#pragma once

// A watched room, run on its job's thread: it looks the room up every interval (shortened or
// lengthened at random by up to a tenth, so that many rooms are not asked at once; every look
// waits its turn at the service's pacer), and when the room is live records it with the
// recorder's reconnects and segments into files named by the plan; when the broadcast ends it
// goes back to watching, looking again soon and often for a while to catch a comeback. A look
// that fails backs off, doubling, and a server's Retry-After is honoured. A quality the room
// lacks gives its first row, and the state says so. One room is never asked twice at once.

#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "http/StopSource.h"
#include "platform/FileLock.h"
#include "service/JobFactory.h"
#include "service/LookPacer.h"
#include "service/RecordingRun.h"
#include "service/WatchPlan.h"

namespace quillane {

class WatchedRoom {
 public:
  WatchedRoom(const JobFactory& factory, LookPacer& pacer, WatchPlan plan, WatchEntry entry,
              EmitEvent emit);

  // Watches until `stop`, from a first look at once (at its turn). Stopped is the last event.
  void Run(const StopSource& stop);

 private:
  // What the look found, for the wait before the next one.
  enum class Found { Offline, Failed, BroadcastEnded, Elsewhere };

  Found LookAndRecord(const StopSource& stop);
  std::chrono::milliseconds NextWait(Found found);
  // Records the live room until its recording ends; false when another program records it.
  bool Record(const RoomResult& room, const StopSource& stop);
  // The room's lock between programs, when the plan keeps them; `holder` says who has it when
  // it is taken.
  std::optional<platform::FileLock> LockRoom(std::string& holder) const;
  void OfflineNow();
  void Report(StateChanged change);

  const JobFactory& factory_;
  LookPacer& pacer_;
  const WatchPlan plan_;
  const WatchEntry entry_;
  const EmitEvent emit_;
  bool live_ = false;                   // the last lookup or recording found the room live
  int failedLooks_ = 0;                 // in a row
  std::chrono::seconds retryAfter_{0};  // what the last failed look's server asked for
  // How many of the plan's comeback looks have been made; none are due before a first broadcast.
  std::size_t comebackLook_ = std::numeric_limits<std::size_t>::max();
  std::chrono::milliseconds sinceEnd_{0};  // how long after the broadcast ended the next one is
  std::optional<StateChanged> reported_;
};

}  // namespace quillane
