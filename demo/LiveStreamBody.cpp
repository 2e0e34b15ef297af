/*
 * Next drives each connection. The first call sends StreamLead's opening; each later call first
 * checks whether the plan ends the body, then gathers the tags due by the later of the first due
 * time and now into one chunk of up to 64 KiB. ConnectionTags provides each tag's broadcast time
 * and bytes, and sent_ counts every byte handed out.
 */
#include "LiveStreamBody.h"

#include <algorithm>

#include "StreamLead.h"

namespace quillane::demo {
namespace {

using std::chrono::milliseconds;

// Tags that are due together go out as one chunk, up to this size.
constexpr std::size_t kChunkSize = 64 * 1024;

milliseconds Elapsed(const StreamPlan& plan, StreamPlan::TimePoint now) {
  // A `now` before liveSince counts as 0 ms.
  return std::max(milliseconds{0}, std::chrono::duration_cast<milliseconds>(now - plan.liveSince));
}

}  // namespace

LiveStreamBody::LiveStreamBody(const BroadcastClip& clip, StreamPlan plan, TimePoint now)
    : clip_(clip), plan_(std::move(plan)), tags_(clip_, plan_, Elapsed(plan_, now)) {}

LiveStreamBody::TimePoint LiveStreamBody::Due(milliseconds broadcastTime, TimePoint now) const {
  return plan_.unpaced ? now : plan_.liveSince + broadcastTime;
}

std::string LiveStreamBody::TakeTag() {
  const milliseconds time = tags_.NextTime();
  std::string bytes = tags_.Take(sent_);
  sent_ += bytes.size();
  // Adds only forward progress: with Start 1000 and tags at 1040 and then 1080, each adds 40.
  if (plan_.streamTimeSent && time > std::max(tags_.Start(), lastFrameTime_)) {
    *plan_.streamTimeSent += (time - std::max(tags_.Start(), lastFrameTime_)).count();
    lastFrameTime_ = time;
  }
  return bytes;
}

std::optional<BodyStep> LiveStreamBody::EndingBefore(milliseconds broadcastTime, TimePoint due,
                                                     TimePoint now) const {
  // The byte limit is checked first and ends at once, with no due time.
  if (plan_.endAfterBytes && sent_ >= *plan_.endAfterBytes)
    return BodyStep{BodyStep::Kind::End, {}, {}};
  std::optional<BodyStep> ending;
  const auto consider = [&](const std::optional<TimePoint>& at, BodyStep::Kind kind) {
    // Only endings reached by the later of due and now count, and the earliest wins. On a tie the
    // earlier candidate stays: endAfter, then endAt, reset, stall.
    if (at && *at <= std::max(due, now) && (!ending || *at < ending->due))
      ending = BodyStep{kind, {}, *at};
  };
  if (plan_.endAfter && broadcastTime - tags_.Start() >= *plan_.endAfter)
    ending = BodyStep{BodyStep::Kind::End, {}, due};
  consider(plan_.endAt, BodyStep::Kind::End);
  consider(plan_.resetAt, BodyStep::Kind::Reset);
  consider(plan_.stallAt, BodyStep::Kind::Stall);
  return ending;
}

BodyStep LiveStreamBody::Next(TimePoint now) {
  // Once ended, every call answers End.
  if (ended_) return BodyStep{BodyStep::Kind::End, {}, {}};
  if (!started_) {
    started_ = true;
    BodyStep lead{
        BodyStep::Kind::Send, StreamLead(clip_, plan_.faults, tags_.Stamps(), tags_.Start()), {}};
    sent_ += lead.bytes.size();
    return lead;
  }
  milliseconds time = tags_.NextTime();
  TimePoint due = Due(time, now);
  if (std::optional<BodyStep> ending = EndingBefore(time, due, now)) {
    ended_ = true;
    return *ending;
  }
  const TimePoint firstDue = due;
  const TimePoint together = std::max(firstDue, now);
  BodyStep step{BodyStep::Kind::Send, {}, firstDue};
  // Always sends at least one tag. When unpaced, each due time equals now, so tags are gathered
  // until 64 KiB or an ending.
  do {
    step.bytes += TakeTag();
    time = tags_.NextTime();
    due = Due(time, now);
  } while (step.bytes.size() < kChunkSize && due <= together && !EndingBefore(time, due, now));
  return step;
}

}  // namespace quillane::demo
