// Stopping a thread's transfer from another thread: the wait is woken at once, for both
// engines, and a transfer that starts after the stop sends nothing; a sleep ends at the stop. The
// sites here stall for minutes, far past any limit the test would wait for: a transfer that ended
// for any other reason than the cancel says so in its failure.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "http/ComFetch.h"
#include "http/InetFetch.h"
#include "http/StopSource.h"
#include "support/LocalSite.h"
#include "support/SilentServer.h"

namespace quillane {
namespace {

constexpr char kCancelled[] = "the transfer was cancelled";

class StopSourceTest : public support::LocalSiteTest {
 protected:
  // Runs `fetch` on a worker thread under a cancel scope, cancels it from this thread once the
  // site has seen the request, and returns the failure the worker's transfer ended with.
  template <typename Fetch>
  std::optional<FetchFailure> CancelWhileWaiting(Fetch fetch, const std::function<bool()>& asked) {
    StopSource source;
    std::optional<FetchFailure> failure;
    bool completed = true;
    std::thread worker([&] {
      const StopScope scope(source);
      auto result = fetch();
      failure = result.failure;
      completed = result.completed;
    });
    while (!asked())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    source.Stop();
    worker.join();
    EXPECT_FALSE(completed);
    return failure;
  }
};

TEST_F(StopSourceTest, AStalledBodyEndsAtTheCancelForBothEngines) {
  auto asked = [this] { return !site().Requests().empty(); };
  const auto first =
      CancelWhileWaiting([&] { return InetFetch(At("/engine/stall"), Settings()); }, asked);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->reason, kCancelled);
  site().ClearRequests();
  const auto second =
      CancelWhileWaiting([&] { return ComFetch(At("/engine/stall"), Settings()); }, asked);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->reason, kCancelled);
}

TEST_F(StopSourceTest, AnUnansweredHandshakeEndsAtTheCancel) {
  support::SilentServer silent;
  const auto failure =
      CancelWhileWaiting([&] { return InetFetch(silent.Origin(true) + "/lpl", Settings()); },
                         [&] { return silent.Accepted() > 0; });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->reason, kCancelled);
}

TEST_F(StopSourceTest, ATransferAfterTheCancelSendsNothing) {
  StopSource source;
  source.Stop();
  const StopScope scope(source);
  const InetResult result = InetFetch(At("/engine/echo"), Settings());
  EXPECT_FALSE(result.completed);
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_EQ(result.failure->reason, kCancelled);
  EXPECT_TRUE(site().Requests().empty());
}

// A sleep or a wait ends the moment the source is stopped, whatever is left of it: the test would
// otherwise wait out its ten minutes and the suite's time limit.
TEST(StopSourceWaits, ASleepAndAWaitEndAtTheStop) {
  StopSource source;
  bool slept = true;
  std::thread sleeper([&] { slept = source.SleepFor(std::chrono::minutes(10)); });
  std::thread waiter([&] { source.WaitUntilStopped(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  source.Stop();
  sleeper.join();
  waiter.join();
  EXPECT_FALSE(slept) << "woken, not slept out";
  EXPECT_FALSE(source.SleepFor(std::chrono::minutes(10))) << "a stopped source sleeps no more";
  EXPECT_TRUE(StopSource().SleepFor(std::chrono::milliseconds(1))) << "a short sleep is slept out";
}

TEST_F(StopSourceTest, OutsideAScopeNothingIsCancelled) {
  {
    StopSource source;
    const StopScope scope(source);
    source.Stop();
  }
  EXPECT_TRUE(InetFetch(At("/engine/echo"), Settings()).completed);
}

}  // namespace
}  // namespace quillane
