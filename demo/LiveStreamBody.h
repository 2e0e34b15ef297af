#pragma once

// The body of one connection to a live stream: the clip looped as a broadcast that began at
// `liveSince`. A new viewer gets the FLV header, the script data and the sequence headers, then
// the latest key frame and what followed it until now at once, then each tag when its time
// comes (or at once, unpaced). Timestamps run on with the broadcast's time, or start at 0 for
// the connection. The body ends, resets or stalls when its plan says, and its tags misbehave as
// the plan's faults say (ConnectionTags, StreamLead).

#include <chrono>
#include <cstdint>
#include <optional>

#include "BroadcastClip.h"
#include "ConnectionTags.h"
#include "DemoTypes.h"
#include "StreamPlan.h"

namespace quillane::demo {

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
  TimePoint Due(std::chrono::milliseconds broadcastTime, TimePoint now) const;
  // The next tag as it goes out, counted.
  std::string TakeTag();
  // How the body ends before the tag of that broadcast time and due time, if it does.
  std::optional<BodyStep> EndingBefore(std::chrono::milliseconds broadcastTime, TimePoint due,
                                       TimePoint now) const;

  const BroadcastClip& clip_;
  StreamPlan plan_;
  ConnectionTags tags_;
  std::chrono::milliseconds lastFrameTime_{0};  // of the tag handed out last
  std::uint64_t sent_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace quillane::demo
