#pragma once

// The body of one connection to a live stream: the clip looped as a broadcast that began at
// `liveSince`. A new viewer gets the FLV header, the script data and the sequence headers, then
// the latest key frame and what followed it until now at once, then each tag when its time
// comes (or at once, unpaced). Timestamps run on with the broadcast's time, or start at 0 for
// the connection. The body ends, resets or stalls when its plan says.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "BroadcastClip.h"
#include "DemoTypes.h"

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
};

class LiveStreamBody {
 public:
  using TimePoint = StreamPlan::TimePoint;

  // A viewer arriving at `now`; `clip` must outlive the body.
  LiveStreamBody(const BroadcastClip& clip, StreamPlan plan, TimePoint now);

  // The next step at `now`: after a step other than Send, the body has nothing more.
  BodyStep Next(TimePoint now);

  // FLV bytes handed out so far.
  std::uint64_t BytesSent() const { return sent_; }

 private:
  std::chrono::milliseconds BroadcastTime() const;
  std::uint32_t Timestamp(std::chrono::milliseconds broadcastTime) const;
  TimePoint Due(std::chrono::milliseconds broadcastTime, TimePoint now) const;
  std::string Lead() const;
  // The current frame as it goes out (its timestamp set, padded to the bit rate); moves on.
  std::string TakeFrame();
  // How the body ends before the frame of that broadcast time and due time, if it does.
  std::optional<BodyStep> EndingBefore(std::chrono::milliseconds broadcastTime, TimePoint due,
                                       TimePoint now) const;

  const BroadcastClip& clip_;
  StreamPlan plan_;
  std::int64_t loop_ = 0;
  std::size_t frame_ = 0;
  std::chrono::milliseconds start_{0};  // the broadcast time of the connection's first frame
  std::chrono::milliseconds lastFrameTime_{0};  // of the frame handed out last
  std::uint64_t sent_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace quillane::demo
