#include "service/LookPacer.h"

#include <algorithm>

namespace quillane {

LookPacer::LookPacer(double looksPerSecond)
    : step_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / looksPerSecond))) {}

bool LookPacer::WaitTurn(const StopSource& stop) {
  Clock::time_point turn;
  {
    // A turn is taken when asked for, so that rooms are served in the order they asked.
    const std::lock_guard lock(mutex_);
    turn = std::max(Clock::now(), next_);
    next_ = turn + step_;
  }
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(turn - Clock::now());
  return wait.count() <= 0 ? !stop.Stopped() : stop.SleepFor(wait);
}

}  // namespace quillane
