#pragma once

// What one connection to a live stream is to do: when the broadcast began and ends, when the
// connection resets or stalls, its pace and bit rate, where it ends by itself, and how its tags
// misbehave.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "StreamFaults.h"

namespace quillane::demo {

struct StreamPlan {
  using TimePoint = std::chrono::steady_clock::time_point;
  TimePoint liveSince{};             // the broadcast's time 0
  std::optional<TimePoint> endAt{};  // the broadcast ends: the body ends with it
  std::optional<TimePoint> resetAt{};
  std::optional<TimePoint> stallAt{};
  bool restartTimestamps = false;
  bool unpaced = false;
  std::optional<std::uint64_t> bitRate{};        // bits per second of stream time, by padding
  std::optional<std::uint64_t> endAfterBytes{};  // the body ends at the first tag boundary past it
  std::optional<std::chrono::milliseconds> endAfter{};  // the body ends this far into its own time
  // Where the body adds the stream time it hands out (from its first frame to its last), so that
  // a test can compare a recording's length with what the site sent; may be null.
  std::shared_ptr<std::atomic<std::int64_t>> streamTimeSent{};
  StreamFaults faults{};
};

}  // namespace quillane::demo
