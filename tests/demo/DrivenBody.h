#pragma once

// A live stream body driven as the site's writer drives it, with a clock of the test's own:
// each step asked for at its due time, or at once when that has passed.

#include <optional>
#include <string>
#include <vector>

#include "LiveStreamBody.h"

namespace quillane::demo_test {

struct Sent {
  std::string bytes;                     // every Send step's bytes, joined
  std::vector<demo::BodyStep> steps;     // every step, bytes included
  std::optional<demo::BodyStep> ending;  // the step that ended the body
};

// Asks the body for steps until it ends or `maxBytes` have been sent, the clock starting at
// `now`.
Sent Drive(demo::LiveStreamBody& body, demo::StreamPlan::TimePoint now, std::size_t maxBytes);

}  // namespace quillane::demo_test
