/*
 * Pulls steps from a body on a private clock until a non-Send step ends it or at least maxBytes
 * are gathered.
 */
#include "DrivenBody.h"

#include <algorithm>

namespace quillane::demo_test {

Sent Drive(demo::LiveStreamBody& body, demo::StreamPlan::TimePoint now, std::size_t maxBytes) {
  Sent sent;
  while (sent.bytes.size() < maxBytes) {
    demo::BodyStep step = body.Next(now);
    // The clock never runs backward: an overdue step leaves it where it was.
    now = std::max(now, step.due);
    sent.steps.push_back(step);
    if (step.kind != demo::BodyStep::Kind::Send) {
      sent.ending = step;
      break;
    }
    sent.bytes += step.bytes;
  }
  return sent;
}

}  // namespace quillane::demo_test
