// When a recording tries again: the waits grow 1, 2, 4, 8, 16, then 30 s, each within a fifth
// either way, and a run of failures ends after the retry time.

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
    policy.Lost(RetryPolicy::Clock::now());
    EXPECT_EQ(policy.NextWait(), milliseconds(c.first));
    for (int i = 0; i < 4; ++i)
      policy.NextWait();
    EXPECT_EQ(policy.NextWait(), milliseconds(c.sixth));
  }
}

TEST(RetryPolicy, ARunEndsAfterTheRetryTimeAndARecoveryStartsAfresh) {
  using Clock = RetryPolicy::Clock;
  RetryPolicy policy(seconds(3), [] { return 0.5; });
  const Clock::time_point lost = Clock::now();
  EXPECT_FALSE(policy.GiveUp(lost + seconds(10))) << "no run before a loss";
  policy.Lost(lost);
  policy.NextWait();
  policy.NextWait();
  policy.Lost(lost + seconds(2));  // a loss within the run does not restart it
  EXPECT_FALSE(policy.GiveUp(lost + milliseconds(2999)));
  EXPECT_TRUE(policy.GiveUp(lost + seconds(3)));
  policy.Recovered();
  EXPECT_FALSE(policy.GiveUp(lost + seconds(60)));
  policy.Lost(lost + seconds(60));
  EXPECT_EQ(policy.NextWait(), seconds(1)) << "the waits start again from 1 s";
  EXPECT_TRUE(policy.GiveUp(lost + seconds(63)));
}

}  // namespace
}  // namespace quillane
