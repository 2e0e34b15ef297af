/*
 * Drives a live stream body from the fixed live time plus the arrival up to the byte limit, then
 * splits the walked tags into lead and the rest.
 */
#include "ReceivedStream.h"

#include "DrivenBody.h"

namespace quillane::demo_test {

ReceivedStream::ReceivedStream(demo::StreamPlan plan, std::chrono::milliseconds arrival,
                               std::size_t bytes, const demo::BroadcastClip& clip) {
  plan.liveSince = kLiveSince;
  demo::LiveStreamBody body(clip, std::move(plan), kLiveSince + arrival);
  const Sent sent = Drive(body, kLiveSince + arrival, bytes);
  bytes_ = sent.bytes;
  // With no steps sent the lead is empty, so every tag goes to Tags.
  const std::size_t leadSize = sent.steps.empty() ? 0 : sent.steps.front().bytes.size();
  for (const WalkedTag& tag : WalkFlv(bytes_).tags)
    (tag.offset < leadSize ? lead_ : tags_).push_back(tag);
}

}  // namespace quillane::demo_test
