/*
 * Computes the wait before each reconnection attempt: exponential backoff with jitter, bounded by
 * a retry window. Lost opens a run and Recovered closes it; GiveUp reports when the window has
 * passed, and NextWait trims each wait to the time left in it.
 */
#include "record/RetryPolicy.h"

#include <algorithm>
#include <random>

namespace quillane {
namespace {

constexpr std::chrono::milliseconds kFirstWait{1000};
constexpr std::chrono::milliseconds kLongestWait{30'000};
// Each wait is scaled by a factor between 0.8 and 1.2.
constexpr double kJitter = 0.2;

double SystemRandom() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

}  // namespace

RetryPolicy::RetryPolicy(std::chrono::milliseconds retryFor, Random random)
    : retryFor_(retryFor), random_(random ? std::move(random) : Random(&SystemRandom)) {}

void RetryPolicy::Lost(Clock::time_point now) {
  // A repeated Lost keeps the first start, so the window is not extended.
  if (inRun_) return;
  inRun_ = true;
  runStarted_ = now;
  failed_ = 0;
}

void RetryPolicy::Recovered() {
  inRun_ = false;
  failed_ = 0;
}

bool RetryPolicy::GiveUp(Clock::time_point now) const {
  return inRun_ && now - runStarted_ >= retryFor_;
}

std::chrono::milliseconds RetryPolicy::BaseWait(int failed) {
  // 1, 2, 4, 8, 16, then 30 s.
  if (failed >= 5) return kLongestWait;
  return std::min(kLongestWait, kFirstWait * (1 << std::max(failed, 0)));
}

std::chrono::milliseconds RetryPolicy::NextWait(Clock::time_point now) {
  const double base = static_cast<double>(BaseWait(failed_).count());
  ++failed_;
  const double factor = 1.0 - kJitter + 2.0 * kJitter * random_();
  const auto wait = std::chrono::milliseconds(static_cast<std::int64_t>(base * factor));
  if (!inRun_) return wait;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(runStarted_ + retryFor_ - now);
  // With 4 s left and an 8 s wait this gives 4 s; once the window is past, 0.
  return std::clamp(left, std::chrono::milliseconds(0), wait);
}

}  // namespace quillane
