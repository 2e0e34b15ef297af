#pragma once

// Keeps the watched rooms' looks at the site under a rate, however long the list: each look
// waits for a turn, the turns a fixed step apart. Shared by every watch of one service.

#include <chrono>
#include <mutex>

#include "http/StopSource.h"

namespace quillane {

class LookPacer {
 public:
  // `looksPerSecond` above 0.
  explicit LookPacer(double looksPerSecond);

  // Waits for the next turn; false when `stop` ended the wait first.
  bool WaitTurn(const StopSource& stop);

 private:
  using Clock = std::chrono::steady_clock;
  const Clock::duration step_;
  std::mutex mutex_;
  Clock::time_point next_{};
};

}  // namespace quillane
