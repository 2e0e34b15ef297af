#pragma once

// What one connection to a live stream body receives, driven with the test's clock, walked into
// its tags: those of its first step (the header, the script data and the sequence headers) and
// those after them.

#include <chrono>
#include <string>
#include <vector>

#include "BroadcastClip.h"
#include "FlvWalk.h"
#include "LiveStreamBody.h"

namespace quillane::demo_test {

// An arbitrary point of the steady clock where the broadcasts of the tests go live.
inline const demo::StreamPlan::TimePoint kLiveSince =
    demo::StreamPlan::TimePoint{} + std::chrono::hours(1000);

class ReceivedStream {
 public:
  // A viewer arriving `arrival` after the broadcast went live (at kLiveSince, whatever the plan
  // says), until the body ends or `bytes` have come.
  ReceivedStream(demo::StreamPlan plan, std::chrono::milliseconds arrival, std::size_t bytes,
                 const demo::BroadcastClip& clip = demo::FirstClip());
  ReceivedStream(const ReceivedStream&) = delete;
  ReceivedStream& operator=(const ReceivedStream&) = delete;

  const std::string& Bytes() const { return bytes_; }
  const std::vector<WalkedTag>& Lead() const { return lead_; }
  // The tags after the lead, the last whole one included.
  const std::vector<WalkedTag>& Tags() const { return tags_; }

 private:
  std::string bytes_;
  std::vector<WalkedTag> lead_;
  std::vector<WalkedTag> tags_;
};

}  // namespace quillane::demo_test
