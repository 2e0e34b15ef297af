#include "LiveStreamBody.h"

#include <algorithm>

#include "FillerPadding.h"

namespace quillane::demo {
namespace {

using std::chrono::milliseconds;

// Tags that are due together go out as one chunk, up to this size.
constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

LiveStreamBody::LiveStreamBody(const BroadcastClip& clip, StreamPlan plan, TimePoint now)
    : clip_(clip), plan_(std::move(plan)) {
  const milliseconds elapsed =
      std::max(milliseconds{0}, std::chrono::duration_cast<milliseconds>(now - plan_.liveSince));
  loop_ = elapsed / clip_.LoopLength();
  frame_ = clip_.StartFrame(elapsed % clip_.LoopLength());
  start_ = BroadcastTime();
}

milliseconds LiveStreamBody::BroadcastTime() const {
  return loop_ * clip_.LoopLength() + milliseconds(clip_.Frames()[frame_].timestamp);
}

// FLV timestamps are 32 bits of milliseconds: a broadcast of more than 49 days wraps, as FLV does.
// A restarted stream holds a tag the clip stores after its first frame but times before it at 0.
std::uint32_t LiveStreamBody::Timestamp(milliseconds broadcastTime) const {
  const milliseconds time =
      plan_.restartTimestamps ? std::max(milliseconds{0}, broadcastTime - start_) : broadcastTime;
  return static_cast<std::uint32_t>(time.count());
}

LiveStreamBody::TimePoint LiveStreamBody::Due(milliseconds broadcastTime, TimePoint now) const {
  return plan_.unpaced ? now : plan_.liveSince + broadcastTime;
}

// The script data goes at time 0, where players look for it (a prober takes script data at
// another time for a data stream of its own); the sequence headers go with the first frame.
std::string LiveStreamBody::Lead() const {
  std::string lead(clip_.FileHeader());
  for (const FlvTag& tag : clip_.LeadingTags())
    lead += WithTimestamp(tag.bytes, tag.type == 18 ? 0 : Timestamp(start_));
  return lead;
}

std::string LiveStreamBody::TakeFrame() {
  const FlvTag& tag = clip_.Frames()[frame_];
  const milliseconds time = BroadcastTime();
  std::string bytes;
  if (plan_.bitRate && tag.type == 9) {
    // Enough for the stream to carry the bit rate until the next video frame is due.
    const milliseconds through = time - start_ + clip_.VideoFrameDuration();
    const auto wanted = static_cast<std::uint64_t>(static_cast<double>(*plan_.bitRate) / 8.0 *
                                                   static_cast<double>(through.count()) / 1000.0);
    const std::uint64_t without = sent_ + tag.bytes.size();
    const std::uint64_t padding = wanted > without ? wanted - without : 0;
    bytes = PaddedVideoTag(tag, Timestamp(time), clip_.NalLengthSize(),
                           static_cast<std::size_t>(std::min<std::uint64_t>(padding, 1u << 24)));
  } else {
    bytes = WithTimestamp(tag.bytes, Timestamp(time));
  }
  sent_ += bytes.size();
  if (plan_.streamTimeSent) {
    *plan_.streamTimeSent += (time - std::max(start_, lastFrameTime_)).count();
    lastFrameTime_ = time;
  }
  if (++frame_ == clip_.Frames().size()) {
    frame_ = 0;
    ++loop_;
  }
  return bytes;
}

std::optional<BodyStep> LiveStreamBody::EndingBefore(milliseconds broadcastTime, TimePoint due,
                                                     TimePoint now) const {
  if (plan_.endAfterBytes && sent_ >= *plan_.endAfterBytes)
    return BodyStep{BodyStep::Kind::End, {}, {}};
  std::optional<BodyStep> ending;
  const auto consider = [&](const std::optional<TimePoint>& at, BodyStep::Kind kind) {
    if (at && *at <= std::max(due, now) && (!ending || *at < ending->due))
      ending = BodyStep{kind, {}, *at};
  };
  if (plan_.endAfter && broadcastTime - start_ >= *plan_.endAfter)
    ending = BodyStep{BodyStep::Kind::End, {}, due};
  consider(plan_.endAt, BodyStep::Kind::End);
  consider(plan_.resetAt, BodyStep::Kind::Reset);
  consider(plan_.stallAt, BodyStep::Kind::Stall);
  return ending;
}

BodyStep LiveStreamBody::Next(TimePoint now) {
  if (ended_) return BodyStep{BodyStep::Kind::End, {}, {}};
  if (!started_) {
    started_ = true;
    BodyStep lead{BodyStep::Kind::Send, Lead(), {}};
    sent_ += lead.bytes.size();
    return lead;
  }
  milliseconds time = BroadcastTime();
  TimePoint due = Due(time, now);
  if (std::optional<BodyStep> ending = EndingBefore(time, due, now)) {
    ended_ = true;
    return *ending;
  }
  const TimePoint firstDue = due;
  const TimePoint together = std::max(firstDue, now);
  BodyStep step{BodyStep::Kind::Send, {}, firstDue};
  do {
    step.bytes += TakeFrame();
    time = BroadcastTime();
    due = Due(time, now);
  } while (step.bytes.size() < kChunkSize && due <= together && !EndingBefore(time, due, now));
  return step;
}

}  // namespace quillane::demo
