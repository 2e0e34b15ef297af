#pragma once

// When a recording tries again after its stream was lost, and when it gives up. Waits between
// failed attempts grow 1, 2, 4, 8, 16 s, then stay at 30 s, each shortened or lengthened by up to
// a fifth at random so that many recorders that lost the same server do not come back at once.
// A run of failed attempts ends the recording once it has lasted the retry time, and no wait
// runs past that time. The owner says when a run ends (a connection that held for a while):
// one that breaks again soon after it began is part of the same run.

#include <chrono>
#include <cstdint>
#include <functional>

namespace quillane {

class RetryPolicy {
 public:
  using Clock = std::chrono::steady_clock;
  // A number in [0, 1) for the jitter; tests give their own.
  using Random = std::function<double()>;

  static constexpr std::chrono::seconds kDefaultRetryFor{300};

  explicit RetryPolicy(std::chrono::milliseconds retryFor = kDefaultRetryFor,
                       Random random = nullptr);

  // The stream was lost at `now`: a run of attempts begins unless one is under way.
  void Lost(Clock::time_point now);
  // An attempt delivered the stream again: the next loss begins a new run.
  void Recovered();

  // After a failed attempt at `now`: whether the run has lasted the retry time.
  bool GiveUp(Clock::time_point now) const;
  // The wait before the next attempt after a failed one at `now`, cut to what is left of the
  // retry time; each call counts one more failed attempt of the run.
  std::chrono::milliseconds NextWait(Clock::time_point now);

  // The wait before attempt `failed` + 1 of a run, without jitter.
  static std::chrono::milliseconds BaseWait(int failed);

 private:
  std::chrono::milliseconds retryFor_;
  Random random_;
  bool inRun_ = false;
  Clock::time_point runStarted_{};
  int failed_ = 0;
};

}  // namespace quillane
