#include "ConnectionTags.h"

#include <algorithm>

#include "AddedTags.h"
#include "FillerPadding.h"

namespace quillane::demo {
namespace {

using std::chrono::milliseconds;

constexpr std::uint8_t kAudio = 8;
constexpr std::uint8_t kVideo = 9;

// Where a viewer arriving `elapsed` into the broadcast begins: its loop and frame.
std::pair<std::int64_t, std::size_t> StartOf(const BroadcastClip& clip, const StreamFaults& faults,
                                             milliseconds elapsed) {
  const milliseconds offset = elapsed % clip.LoopLength();
  const std::size_t frame =
      faults.startInsideGop ? clip.FrameDueAt(offset) : clip.StartFrame(offset);
  return {elapsed / clip.LoopLength(), frame};
}

// A PreviousTagSize one more than the tag's size: the tag's last four bytes, big-endian.
void BreakPreviousTagSize(std::string& tag) {
  for (std::size_t i = tag.size(); i-- > tag.size() - 4;) {
    tag[i] = static_cast<char>(static_cast<unsigned char>(tag[i]) + 1);
    if (tag[i] != '\0') break;
  }
}

}  // namespace

ConnectionTags::ConnectionTags(const BroadcastClip& clip, const StreamPlan& plan,
                               milliseconds elapsed)
    : clip_(clip),
      faults_(plan.faults),
      bitRate_(plan.bitRate),
      loop_(StartOf(clip, plan.faults, elapsed).first),
      frame_(StartOf(clip, plan.faults, elapsed).second),
      start_(FrameTime()),
      stamps_(plan.faults, plan.restartTimestamps, start_) {
  if (faults_.videoPause) {
    const milliseconds resume = clip_.KeyFrameAtOrAfter(faults_.videoPause->End());
    videoOut_ = TimeSpan{faults_.videoPause->from, resume - faults_.videoPause->from};
  }
}

milliseconds ConnectionTags::FrameTime() const {
  return loop_ * clip_.LoopLength() + milliseconds(clip_.Frames()[frame_].timestamp);
}

bool ConnectionTags::IsLeftOut(const FlvTag& tag, milliseconds time) const {
  if (tag.type == kAudio) return faults_.audioGap && faults_.audioGap->Holds(time);
  if (tag.type == kVideo) return videoOut_ && videoOut_->Holds(time);
  return false;
}

// Where neither track goes out the frames are skipped in one jump, however long the silence.
void ConnectionTags::SkipLeftOut() {
  while (!endOfSequenceOwed_ && IsLeftOut(clip_.Frames()[frame_], FrameTime())) {
    const milliseconds time = FrameTime();
    const bool silent =
        faults_.audioGap && faults_.audioGap->Holds(time) && videoOut_ && videoOut_->Holds(time);
    if (silent) {
      JumpTo(std::min(faults_.audioGap->End(), videoOut_->End()));
    } else {
      Advance();
    }
  }
}

void ConnectionTags::Advance() {
  if (++frame_ < clip_.Frames().size()) return;
  EndLoop();
  frame_ = 0;
  ++loop_;
}

void ConnectionTags::JumpTo(milliseconds time) {
  std::int64_t loop = time / clip_.LoopLength();
  std::size_t frame = clip_.FirstFrameAtOrAfter(time % clip_.LoopLength());
  if (frame == clip_.Frames().size()) {
    frame = 0;
    ++loop;
  }
  if (loop > loop_) EndLoop();
  loop_ = loop;
  frame_ = frame;
}

// The end of sequence goes out with the loop's last tag, after it.
void ConnectionTags::EndLoop() {
  endOfSequenceOwed_ = faults_.endOfSequenceEachLoop && loopEndsWithVideo_;
  endOfSequenceTime_ = loop_ * clip_.LoopLength() + milliseconds(clip_.Frames().back().timestamp);
  loopEndsWithVideo_ = false;
}

milliseconds ConnectionTags::NextTime() {
  SkipLeftOut();
  return endOfSequenceOwed_ ? endOfSequenceTime_ : FrameTime();
}

std::string ConnectionTags::Take(std::uint64_t sentBefore) {
  const milliseconds time = NextTime();
  std::string tag = endOfSequenceOwed_ ? TakeEndOfSequence() : TakeFrame(sentBefore);
  if (faults_.wrongTagSizeAt && !tagSizeBroken_ && time - start_ >= *faults_.wrongTagSizeAt) {
    BreakPreviousTagSize(tag);
    tagSizeBroken_ = true;
  }
  return tag;
}

std::string ConnectionTags::TakeFrame(std::uint64_t sentBefore) {
  const FlvTag& tag = clip_.Frames()[frame_];
  const milliseconds time = FrameTime();
  std::uint32_t stamp = stamps_.Of(tag.type, time);
  if (tag.type == kVideo) stamp = VideoStamp(stamp);
  std::string bytes;
  if (bitRate_ && tag.type == kVideo) {
    // Enough for the stream to carry the bit rate until the next video frame is due.
    const milliseconds through = time - start_ + clip_.VideoFrameDuration();
    const auto wanted = static_cast<std::uint64_t>(static_cast<double>(*bitRate_) / 8.0 *
                                                   static_cast<double>(through.count()) / 1000.0);
    const std::uint64_t without = sentBefore + tag.bytes.size();
    const std::uint64_t padding = wanted > without ? wanted - without : 0;
    bytes = PaddedVideoTag(tag, stamp, clip_.NalLengthSize(),
                           static_cast<std::size_t>(std::min<std::uint64_t>(padding, 1u << 24)));
  } else {
    bytes = WithTimestamp(tag.bytes, stamp);
  }
  if (tag.type == kVideo) {
    lastVideoStamp_ = stamp;
    if (frame_ == clip_.LastVideoFrame()) loopEndsWithVideo_ = true;
  }
  Advance();
  return bytes;
}

// Stamped as the video frame it closes.
std::string ConnectionTags::TakeEndOfSequence() {
  endOfSequenceOwed_ = false;
  return MakeFlvTag(kVideo, lastVideoStamp_.value_or(0), EndOfSequenceData(clip_.VideoCodec()));
}

// Every Nth video frame steps back to 1 ms before the one sent before it, where that is above 0.
std::uint32_t ConnectionTags::VideoStamp(std::uint32_t onTime) {
  ++videoFramesSent_;
  const bool early = faults_.earlyVideoEvery && videoFramesSent_ % *faults_.earlyVideoEvery == 0;
  if (early && lastVideoStamp_ && *lastVideoStamp_ > 0) return *lastVideoStamp_ - 1;
  return onTime;
}

}  // namespace quillane::demo
