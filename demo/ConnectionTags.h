#pragma once

// The tags one connection sends after its leading tags, in order: the clip's frames from where
// the viewer starts, loop after loop, as the plan's faults make them. A frame inside an audio gap
// or a video pause is left out; each loop whose last video frame went out may be followed by an
// end of sequence; video frames may step back; one PreviousTagSize may be wrong.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "BroadcastClip.h"
#include "StreamPlan.h"
#include "TagStamps.h"

namespace quillane::demo {

class ConnectionTags {
 public:
  // A viewer arriving `elapsed` into the broadcast; `clip` must outlive this.
  ConnectionTags(const BroadcastClip& clip, const StreamPlan& plan,
                 std::chrono::milliseconds elapsed);

  // The broadcast time of the connection's first frame, whether or not it goes out.
  std::chrono::milliseconds Start() const { return start_; }
  const TagStamps& Stamps() const { return stamps_; }

  // The broadcast time of the next tag that goes out: when it is due.
  std::chrono::milliseconds NextTime();
  // The next tag as it goes out, and on to the one after. `sentBefore` is what the connection
  // sent before it, which padding to the plan's bit rate makes up for.
  std::string Take(std::uint64_t sentBefore);

 private:
  std::chrono::milliseconds FrameTime() const;
  bool IsLeftOut(const FlvTag& tag, std::chrono::milliseconds time) const;
  // Moves past the frames that do not go out, stopping at an end of sequence that is owed.
  void SkipLeftOut();
  void Advance();
  void JumpTo(std::chrono::milliseconds time);
  void EndLoop();
  std::string TakeFrame(std::uint64_t sentBefore);
  std::string TakeEndOfSequence();
  std::uint32_t VideoStamp(std::uint32_t onTime);

  const BroadcastClip& clip_;
  const StreamFaults faults_;
  const std::optional<std::uint64_t> bitRate_;
  std::int64_t loop_ = 0;
  std::size_t frame_ = 0;
  std::chrono::milliseconds start_{0};
  TagStamps stamps_;
  // A video pause lasts until the first key frame at or after its end.
  std::optional<TimeSpan> videoOut_;
  std::uint64_t videoFramesSent_ = 0;
  std::optional<std::uint32_t> lastVideoStamp_;
  bool loopEndsWithVideo_ = false;  // this loop's last video frame went out
  bool endOfSequenceOwed_ = false;
  std::chrono::milliseconds endOfSequenceTime_{0};
  bool tagSizeBroken_ = false;
};

}  // namespace quillane::demo
