#pragma once

// A clip made ready to be looped as a live broadcast: its leading tags (metadata and sequence
// headers), which a new viewer gets first, its frames, which repeat, and where its key frames
// lie. Loop n of the broadcast holds the frames at their clip timestamps plus n loop lengths;
// a loop is as long as the clip's last timestamp plus one frame, so the next loop's tags
// continue one frame after the previous loop's last.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "FlvTags.h"

namespace quillane::demo {

class BroadcastClip {
 public:
  // nullopt unless `bytes` is a whole FLV file (kept alive by the caller) with a video key
  // frame.
  static std::optional<BroadcastClip> From(std::string_view bytes);

  std::string_view FileHeader() const { return header_; }
  // The script data and the sequence headers, in the clip's order.
  const std::vector<FlvTag>& LeadingTags() const { return leading_; }
  // The audio and video frames in the clip's order; no end of sequence.
  const std::vector<FlvTag>& Frames() const { return frames_; }
  std::chrono::milliseconds LoopLength() const { return loopLength_; }
  std::chrono::milliseconds VideoFrameDuration() const { return videoFrame_; }
  // How many bytes give the length of each H.264 or H.265 unit in the clip's video (from its
  // sequence header); 4 when the clip does not say.
  std::size_t NalLengthSize() const { return nalLengthSize_; }

  // The video codec id of the clip's frames (7: AVC, 12: HEVC in FLV's legacy form).
  std::uint8_t VideoCodec() const { return videoCodec_; }

  // The frame a viewer who arrives `offset` into a loop starts with: the latest key frame at or
  // before it (the first key frame when there is none).
  std::size_t StartFrame(std::chrono::milliseconds offset) const;
  // The latest video frame of any kind at or before `offset` into a loop (the first video frame
  // when there is none): where a viewer starts who is not given a key frame.
  std::size_t FrameDueAt(std::chrono::milliseconds offset) const;
  // The first frame at or after `offset` into a loop; Frames().size() when the loop has none.
  std::size_t FirstFrameAtOrAfter(std::chrono::milliseconds offset) const;
  // The index of the loop's last video frame.
  std::size_t LastVideoFrame() const { return lastVideo_; }
  // The broadcast time of the first key frame at or after `broadcastTime`, in whichever loop.
  std::chrono::milliseconds KeyFrameAtOrAfter(std::chrono::milliseconds broadcastTime) const;

 private:
  std::string_view header_;
  std::vector<FlvTag> leading_;
  std::vector<FlvTag> frames_;
  std::vector<std::size_t> keyFrames_;  // indexes into frames_, in order
  std::size_t lastVideo_ = 0;
  std::uint8_t videoCodec_ = 7;
  std::chrono::milliseconds loopLength_{0};
  std::chrono::milliseconds videoFrame_{40};
  std::size_t nalLengthSize_ = 4;
};

// The built-in clips, read once.
const BroadcastClip& FirstClip();
const BroadcastClip& SecondClip();
const BroadcastClip& HevcClip();

}  // namespace quillane::demo
