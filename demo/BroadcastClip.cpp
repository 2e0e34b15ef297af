#include "BroadcastClip.h"

#include <algorithm>
#include <stdexcept>

#include "DemoClip.h"

namespace quillane::demo {
namespace {

using std::chrono::milliseconds;

// The distance between the last two frames of the track: how long its last frame lasts.
milliseconds LastFrameDuration(const std::vector<FlvTag>& frames, std::uint8_t type) {
  std::optional<std::uint32_t> later;
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    if (it->type != type) continue;
    if (later && *later > it->timestamp) return milliseconds(*later - it->timestamp);
    later = it->timestamp;
  }
  return milliseconds(40);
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
    clip.frames_.push_back(tag);
  }
  for (const FlvTag& tag : clip.leading_) {
    // AVCDecoderConfigurationRecord after the 5 bytes of the FLV video data header: its fifth
    // byte holds the unit length size less one in its low two bits.
    if (tag.type == 9 && tag.sequenceHeader && tag.data.size() > 9)
      clip.nalLengthSize_ = (static_cast<unsigned char>(tag.data[9]) & 0x03) + 1u;
  }
  if (clip.keyFrames_.empty()) return std::nullopt;
  const auto last =
      std::max_element(clip.frames_.begin(), clip.frames_.end(),
                       [](const FlvTag& a, const FlvTag& b) { return a.timestamp < b.timestamp; });
  clip.videoFrame_ = LastFrameDuration(clip.frames_, 9);
  clip.loopLength_ = milliseconds(last->timestamp) + LastFrameDuration(clip.frames_, last->type);
  return clip;
}

std::size_t BroadcastClip::StartFrame(milliseconds offset) const {
  std::size_t start = keyFrames_.front();
  for (const std::size_t index : keyFrames_) {
    if (milliseconds(frames_[index].timestamp) > offset) break;
    start = index;
  }
  return start;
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

}  // namespace quillane::demo
