#include "TagStamps.h"

#include <algorithm>

namespace quillane::demo {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kJump = std::chrono::hours(1);
constexpr std::uint8_t kAudio = 8;
constexpr std::uint8_t kVideo = 9;

}  // namespace

TagStamps::TagStamps(const StreamFaults& faults, bool restartTimestamps, milliseconds start)
    : audioShift_(faults.audioShift),
      jumpAt_(faults.clockJumpAt),
      restartAt_(faults.clockRestartAt),
      restartTimestamps_(restartTimestamps),
      start_(start) {}

// A restart forgets a jump before it, as an encoder started afresh would.
milliseconds TagStamps::Clock(milliseconds broadcastTime) const {
  const bool restarted = restartAt_ && broadcastTime >= *restartAt_;
  milliseconds clock = restarted ? broadcastTime - *restartAt_ : broadcastTime;
  const bool jumped =
      jumpAt_ && broadcastTime >= *jumpAt_ && (!restarted || *jumpAt_ >= *restartAt_);
  if (jumped) clock += kJump;
  return clock;
}

// A connection counts from its first frame until the broadcast's clock restarts under it.
milliseconds TagStamps::Base(milliseconds broadcastTime) const {
  if (!restartTimestamps_) return milliseconds{0};
  const bool restartedSince = restartAt_ && start_ < *restartAt_ && broadcastTime >= *restartAt_;
  return restartedSince ? milliseconds{0} : Clock(start_);
}

// A tag the clip stores after the connection's first frame but times before it goes at 0, and
// the shift lands on whichever track it moves later, so that nothing goes below 0.
std::uint32_t TagStamps::Of(std::uint8_t type, milliseconds broadcastTime) const {
  milliseconds time = std::max(milliseconds{0}, Clock(broadcastTime) - Base(broadcastTime));
  if (type == kAudio) time += std::max(milliseconds{0}, audioShift_);
  if (type == kVideo) time += std::max(milliseconds{0}, -audioShift_);
  return static_cast<std::uint32_t>(time.count());
}

}  // namespace quillane::demo
