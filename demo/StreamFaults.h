#pragma once

// How a live stream's tags misbehave in time and in bytes, as a room script asks (RoomScript has
// one field for each): where a connection starts, how the tags are stamped, which tags are left
// out or added, and which PreviousTagSize is wrong. Times are the broadcast's own (from the
// moment it went live, running on across the clip's loops) unless a field says otherwise.

#include <chrono>
#include <cstdint>
#include <optional>

namespace quillane::demo {

// A stretch of the broadcast's time: from `from`, for `length`.
struct TimeSpan {
  std::chrono::milliseconds from{0};
  std::chrono::milliseconds length{0};

  bool Holds(std::chrono::milliseconds time) const { return time >= from && time < from + length; }
  std::chrono::milliseconds End() const { return from + length; }
};

// Where a connection's onMetaData goes among its leading tags.
enum class MetadataPlace {
  First,         // before the sequence headers, as the clip has it
  AfterHeaders,  // after the sequence headers
  None,          // not sent at all
};

struct StreamFaults {
  // A connection starts with the video frame due now (an inter frame, unless a key frame is due)
  // rather than with the latest key frame.
  bool startInsideGop = false;
  // Audio is stamped this much later than the video of the same moment; when it is negative the
  // video is stamped later instead, so that no timestamp goes below 0.
  std::chrono::milliseconds audioShift{0};
  // Every Nth video frame a connection sends (its Nth, 2Nth ...) is stamped 1 ms before the video
  // frame it sent before it. At least 2.
  std::optional<std::uint32_t> earlyVideoEvery{};
  // No audio tags in this stretch of the broadcast; video runs on.
  std::optional<TimeSpan> audioGap{};
  // No video tags in this stretch of the broadcast; video comes back with the clip's first key
  // frame at or after its end.
  std::optional<TimeSpan> videoPause{};
  // From this broadcast time on, every timestamp is an hour later.
  std::optional<std::chrono::milliseconds> clockJumpAt{};
  // From this broadcast time on, the timestamps start again from 0, as a restarted encoder's.
  std::optional<std::chrono::milliseconds> clockRestartAt{};
  // The leading tags begin with the script data "|RtmpSampleAccess" true true.
  bool sampleAccess = false;
  MetadataPlace metadata = MetadataPlace::First;
  // An AVC end of sequence follows each loop of the clip whose last video frame went out, stamped
  // as that frame.
  bool endOfSequenceEachLoop = false;
  // The PreviousTagSize after the first tag this far into the connection's own time (counted from
  // its first frame) is one more than the tag's size.
  std::optional<std::chrono::milliseconds> wrongTagSizeAt{};
};

}  // namespace quillane::demo
