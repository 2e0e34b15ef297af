#pragma once

// How one connection stamps its tags. The broadcast's own clock runs with its time, an hour
// ahead from a jump and from 0 again after a restart; a connection that restarts its timestamps
// counts that clock from its first frame (until a restart of the broadcast's clock, which sets
// it to 0 for every viewer); audio is then shifted against video.

#include <chrono>
#include <cstdint>
#include <optional>

#include "StreamFaults.h"

namespace quillane::demo {

class TagStamps {
 public:
  // For a connection whose first frame is at broadcast time `start`.
  TagStamps(const StreamFaults& faults, bool restartTimestamps, std::chrono::milliseconds start);

  // The timestamp of a tag of that type (8 audio, 9 video, 18 script data) at that broadcast
  // time. FLV timestamps are 32 bits of milliseconds: past 49 days they wrap, as FLV does.
  std::uint32_t Of(std::uint8_t type, std::chrono::milliseconds broadcastTime) const;

 private:
  // The broadcast's clock at that time.
  std::chrono::milliseconds Clock(std::chrono::milliseconds broadcastTime) const;
  // What the connection takes off the clock at that time.
  std::chrono::milliseconds Base(std::chrono::milliseconds broadcastTime) const;

  std::chrono::milliseconds audioShift_;
  std::optional<std::chrono::milliseconds> jumpAt_;
  std::optional<std::chrono::milliseconds> restartAt_;
  bool restartTimestamps_;
  std::chrono::milliseconds start_;
};

}  // namespace quillane::demo
