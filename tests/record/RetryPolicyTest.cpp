// When a recording tries again: the waits grow 1, 2, 4, 8, 16, then 30 s, each within a fifth
// either way, no wait runs past the retry time, and a run of failures ends after it.

#include <gtest/gtest.h>

#include "record/RetryPolicy.h"

namespace quillane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RetryPolicy, TheWaitsGrowThenStay) {
  const int expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
  for (int failed = 0; failed < 8; ++failed) {
    SCOPED_TRACE(failed);
    EXPECT_EQ(RetryPolicy::BaseWait(failed), milliseconds(expected[failed]));
  }
}

TEST(RetryPolicy, JitterStaysWithinAFifth) {
  const struct {
    double random;
    int first;
    int sixth;
  } cases[] = {{0.0, 800, 24000}, {0.5, 1000, 30000}, {0.999999, 1199, 35999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.random);
    RetryPolicy policy(seconds(300), [&] { return c.random; });
    const RetryPolicy::Clock::time_point now = RetryPolicy::Clock::now();
    policy.Lost(now);
    EXPECT_EQ(policy.NextWait(now), milliseconds(c.first));
    for (int i = 0; i < 4; ++i)
      policy.NextWait(now);
    EXPECT_EQ(policy.NextWait(now), milliseconds(c.sixth));
  }
}

TEST(RetryPolicy, ARunEndsAfterTheRetryTimeAndARecoveryStartsAfresh) {
  using Clock = RetryPolicy::Clock;
  RetryPolicy policy(seconds(3), [] { return 0.5; });
  const Clock::time_point lost = Clock::now();
  EXPECT_FALSE(policy.GiveUp(lost + seconds(10))) << "no run before a loss";
  policy.Lost(lost);
  policy.NextWait(lost);
  policy.NextWait(lost);
  policy.Lost(lost + seconds(2));  // a loss within the run does not restart it
  EXPECT_FALSE(policy.GiveUp(lost + milliseconds(2999)));
  EXPECT_TRUE(policy.GiveUp(lost + seconds(3)));
  policy.Recovered();
  EXPECT_FALSE(policy.GiveUp(lost + seconds(60)));
  policy.Lost(lost + seconds(60));
  EXPECT_EQ(policy.NextWait(lost + seconds(60)), seconds(1)) << "the waits start again from 1 s";
  EXPECT_TRUE(policy.GiveUp(lost + seconds(63)));
}

// A run that keeps failing, each attempt taking `attempt`: it gives up at the retry time, never
// a wait later, however long the waits have grown.
TEST(RetryPolicy, TheLastWaitIsCutToWhatIsLeft) {
  using Clock = RetryPolicy::Clock;
  const struct {
    int retryFor;
    int attempt;
  } cases[] = {{10'000, 0}, {10'000, 300}, {40'000, 50}, {300'000, 1000}, {1'500, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.retryFor);
    RetryPolicy policy(milliseconds(c.retryFor), [] { return 0.999; });
    const Clock::time_point lost = Clock::now();
    policy.Lost(lost);
    Clock::time_point now = lost;
    int attempts = 0;
    while (!policy.GiveUp(now)) {
      const milliseconds wait = policy.NextWait(now);
      EXPECT_GE(wait.count(), 0);
      now += wait + milliseconds(c.attempt);
      ++attempts;
    }
    EXPECT_LE(now - lost, milliseconds(c.retryFor + c.attempt))
        << "after " << attempts << " attempts";
    EXPECT_GE(now - lost, milliseconds(c.retryFor));
  }
}

}  // namespace
}  // namespace quillane
