/*
 * Splits a parsed FLV clip into leading tags and looping frames, then answers where in a loop a
 * viewer starts or where a key frame falls. From drops end-of-sequence tags. It keeps script tags
 * and sequence headers that come before the first frame as leading tags and discards later ones.
 * It records the key frame indexes and the last video index, then derives the codec, unit length
 * size, frame duration and loop length. The lookups take an offset into one loop, except
 * KeyFrameAtOrAfter, which works in broadcast time. The three built-in clips are parsed on first
 * use.
 */
#include "BroadcastClip.h"

#include <algorithm>
#include <stdexcept>

#include "DemoClip.h"

namespace quillane::demo {
namespace {

using std::chrono::milliseconds;

// The distance between the last two frames of the track: how long its last frame lasts.
milliseconds LastFrameDuration(const std::vector<FlvTag>& frames, std::uint8_t type) {
  // The timestamp of the later frame of this type: equal stamps are passed over, so the gap is
  // never 0, and with fewer than two distinct stamps the result is 40 ms.
  std::optional<std::uint32_t> later;
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    if (it->type != type) continue;
    if (later && *later > it->timestamp) return milliseconds(*later - it->timestamp);
    later = it->timestamp;
  }
  return milliseconds(40);
}

// The unit length size a video sequence header gives, after the 5 bytes of the FLV video data
// header: the AVCDecoderConfigurationRecord's fifth byte holds it less one in its low two bits,
// the HEVCDecoderConfigurationRecord's twenty-second.
std::optional<std::size_t> NalLengthSizeOf(std::string_view data) {
  // Codec id 12 (HEVC) reads the byte at 5 + 21 = 26, any other codec the byte at 5 + 4 = 9; low
  // bits of 3 give 4-byte lengths.
  const std::size_t at = (static_cast<unsigned char>(data[0]) & 0x0F) == 12 ? 5 + 21 : 5 + 4;
  if (data.size() <= at) return std::nullopt;
  return (static_cast<unsigned char>(data[at]) & 0x03) + std::size_t{1};
}

const BroadcastClip& Checked(const std::optional<BroadcastClip>& clip) {
  if (!clip) throw std::logic_error("demo site: a built-in clip is not a usable FLV file");
  return *clip;
}

}  // namespace

std::optional<BroadcastClip> BroadcastClip::From(std::string_view bytes) {
  const std::optional<FlvFile> file = ReadFlv(bytes);
  if (!file) return std::nullopt;
  BroadcastClip clip;
  clip.header_ = file->header;
  for (const FlvTag& tag : file->tags) {
    if (tag.endOfSequence) continue;
    if (tag.type == 18 || tag.sequenceHeader) {
      if (clip.frames_.empty()) clip.leading_.push_back(tag);
      continue;
    }
    if (tag.videoKeyFrame) clip.keyFrames_.push_back(clip.frames_.size());
    if (tag.type == 9) clip.lastVideo_ = clip.frames_.size();
    clip.frames_.push_back(tag);
  }
  if (clip.keyFrames_.empty()) return std::nullopt;
  clip.videoCodec_ =
      static_cast<std::uint8_t>(clip.frames_[clip.keyFrames_.front()].data[0] & 0x0F);
  for (const FlvTag& tag : clip.leading_) {
    if (tag.type == 9 && tag.sequenceHeader)
      clip.nalLengthSize_ = NalLengthSizeOf(tag.data).value_or(clip.nalLengthSize_);
  }
  const auto last =
      std::max_element(clip.frames_.begin(), clip.frames_.end(),
                       [](const FlvTag& a, const FlvTag& b) { return a.timestamp < b.timestamp; });
  clip.videoFrame_ = LastFrameDuration(clip.frames_, 9);
  // E.g. a last tag at 9960 ms, on a track whose last two frames are 40 ms apart, makes a loop of
  // 10000 ms.
  clip.loopLength_ = milliseconds(last->timestamp) + LastFrameDuration(clip.frames_, last->type);
  return clip;
}

std::size_t BroadcastClip::StartFrame(milliseconds offset) const {
  // From returns a clip only when it has a key frame, so front() exists; the scan stops at the
  // first key frame later than the offset.
  std::size_t start = keyFrames_.front();
  for (const std::size_t index : keyFrames_) {
    if (milliseconds(frames_[index].timestamp) > offset) break;
    start = index;
  }
  return start;
}

std::size_t BroadcastClip::FrameDueAt(milliseconds offset) const {
  std::optional<std::size_t> due;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    if (milliseconds(frames_[i].timestamp) > offset) break;
    if (frames_[i].type == 9) due = i;
  }
  if (due) return *due;
  const auto video =
      std::find_if(frames_.begin(), frames_.end(), [](const FlvTag& tag) { return tag.type == 9; });
  return static_cast<std::size_t>(video - frames_.begin());
}

std::size_t BroadcastClip::FirstFrameAtOrAfter(milliseconds offset) const {
  const auto at = std::find_if(frames_.begin(), frames_.end(), [&](const FlvTag& tag) {
    return milliseconds(tag.timestamp) >= offset;
  });
  return static_cast<std::size_t>(at - frames_.begin());
}

milliseconds BroadcastClip::KeyFrameAtOrAfter(milliseconds broadcastTime) const {
  // E.g. a 10000 ms loop with key frames at 0 and 5000 ms: 23000 gives a loop start of 20000 and
  // returns 25000; 26000 finds no key frame left in its loop and returns 30000.
  const milliseconds loopStart = broadcastTime - broadcastTime % loopLength_;
  for (const std::size_t index : keyFrames_) {
    const milliseconds time = loopStart + milliseconds(frames_[index].timestamp);
    if (time >= broadcastTime) return time;
  }
  return loopStart + loopLength_ + milliseconds(frames_[keyFrames_.front()].timestamp);
}

// Never destroyed: a site that lives in a static of its own may still be streaming while the
// process's statics are destroyed at exit.
const BroadcastClip& FirstClip() {
  static const auto* const clip = new std::optional<BroadcastClip>(BroadcastClip::From(DemoClip()));
  return Checked(*clip);
}

const BroadcastClip& SecondClip() {
  static const auto* const clip =
      new std::optional<BroadcastClip>(BroadcastClip::From(SecondDemoClip()));
  return Checked(*clip);
}

const BroadcastClip& HevcClip() {
  static const auto* const clip =
      new std::optional<BroadcastClip>(BroadcastClip::From(HevcDemoClip()));
  return Checked(*clip);
}

}  // namespace quillane::demo
