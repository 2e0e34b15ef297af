// When a watched room is looked at: soon and often after its broadcast ends, so that a comeback
// costs seconds; less and less often while its page fails, as long as the server's Retry-After
// asks; and, all rooms together, never faster than the service's rate.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "ServiceSiteTest.h"
#include "service/EventQueue.h"
#include "service/RecordingService.h"
#include "support/LocalSite.h"
#include "support/RoomPages.h"
#include "support/SyntheticFlv.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

class WatchTimingTest : public test::ServiceSiteTest {
 protected:
  void Start(double looksPerSecond = 2.0) {
    ServiceSettings settings{Settings(), {}, {}};
    settings.looksPerSecond = looksPerSecond;
    service_ = std::make_unique<RecordingService>(settings);
    subscription_ = service_->Subscribe(queue_.Poster(), [this](const JobEvent& event) {
      if (std::holds_alternative<RecordingStarted>(event.what)) started_.push_back(Clock::now());
    });
  }

  // A room live while `live_` is set: its stream a frame every 40 ms until then.
  void ServeToggledRoom(const std::string& name) {
    site().Route("", "/" + name, [this, name](const demo::DemoRequest&) {
      return live_ ? demo::HtmlResponse(
                         200, support::LiveRoomPage(At("/media/" + name + ".flv"), {{"hd", 0}}))
                   : demo::HtmlResponse(200, support::OfflineRoomPage());
    });
    site().Route("", "/media/" + name + ".flv", [this](const demo::DemoRequest&) {
      if (!live_) return demo::HtmlResponse(404, "<html>offline</html>");
      return test::EndlessStream([this] { return live_.load(); });
    });
  }

  // A room whose page always answers `status`, with `headerLines`; the times it was asked.
  void ServeFailingRoom(const std::string& name, int status, std::vector<std::string> headerLines) {
    site().Route("", "/" + name, [this, status, headerLines](const demo::DemoRequest&) {
      {
        const std::lock_guard lock(mutex_);
        looks_.push_back(Clock::now());
      }
      demo::DemoResponse response = demo::HtmlResponse(status, "<html>busy</html>");
      for (const std::string& line : headerLines)
        response.headerLines.push_back(line);
      return response;
    });
  }

  std::vector<Clock::time_point> Looks() {
    const std::lock_guard lock(mutex_);
    return looks_;
  }

  WatchPlan Plan() const {
    WatchPlan plan;
    plan.nameTemplate = (dir_ / "{room}-{date}-{time}.flv").string();
    return plan;
  }

  void RunFor(milliseconds span) {
    const Clock::time_point until = Clock::now() + span;
    while (Clock::now() < until)
      queue_.RunFor(std::chrono::duration_cast<milliseconds>(until - Clock::now()));
  }

  std::atomic<bool> live_{false};
  EventQueue queue_;
  std::vector<Clock::time_point> started_;  // on this thread only
  std::mutex mutex_;
  std::vector<Clock::time_point> looks_;
};

double SecondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// A streamer's short drop with the default interval of a minute: the comeback is recorded within
// seconds, not at the next look a minute on.
TEST_F(WatchTimingTest, AComebackAfterAShortDropIsRecordedWithinSeconds) {
  ServeToggledRoom("drop");
  live_ = true;
  Start();
  service_->Watch({"drop", ""}, Plan());
  for (int i = 0; i < 100 && started_.empty(); ++i)
    queue_.RunFor(milliseconds(100));
  ASSERT_EQ(started_.size(), 1u);
  RunFor(seconds(1));
  live_ = false;
  RunFor(seconds(3));
  live_ = true;
  const Clock::time_point cameBack = Clock::now();
  for (int i = 0; i < 100 && started_.size() < 2; ++i)
    queue_.RunFor(milliseconds(100));
  ASSERT_EQ(started_.size(), 2u) << "recorded again";
  EXPECT_LE(SecondsBetween(cameBack, started_[1]), 6.0);
}

TEST_F(WatchTimingTest, AFailingPageIsAskedLessAndLessOften) {
  ServeFailingRoom("busy", 500, {});
  Start(100.0);
  WatchPlan plan = Plan();
  plan.interval = milliseconds(100);
  plan.longestBackoff = milliseconds(800);
  service_->Watch({"busy", ""}, plan);
  RunFor(seconds(4));
  const std::vector<Clock::time_point> looks = Looks();
  ASSERT_GE(looks.size(), 5u);
  // 200, 400, 800 ms, then 800 ms each: every wait at least its share of the doubling.
  const double least[] = {0.2, 0.4, 0.8, 0.8};
  for (std::size_t i = 1; i < looks.size() && i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(SecondsBetween(looks[i - 1], looks[i]), least[i - 1] * 0.95);
  }
  EXPECT_LE(looks.size(), 8u) << "no faster than the backoff";
}

TEST_F(WatchTimingTest, ARetryAfterIsWaitedFor) {
  ServeFailingRoom("later", 503, {"Retry-After: 2"});
  Start(100.0);
  WatchPlan plan = Plan();
  plan.interval = milliseconds(100);
  service_->Watch({"later", ""}, plan);
  RunFor(milliseconds(4500));
  const std::vector<Clock::time_point> looks = Looks();
  ASSERT_GE(looks.size(), 2u);
  EXPECT_LE(looks.size(), 3u);
  for (std::size_t i = 1; i < looks.size(); ++i)
    EXPECT_GE(SecondsBetween(looks[i - 1], looks[i]), 1.95) << i;
}

// However many rooms, the looks of all together keep to the service's rate.
TEST_F(WatchTimingTest, ManyRoomsTogetherKeepToTheRate) {
  for (int i = 0; i < 30; ++i) {
    const std::string name = "quiet" + std::to_string(i);
    site().Route("", "/" + name, [this](const demo::DemoRequest&) {
      const std::lock_guard lock(mutex_);
      looks_.push_back(Clock::now());
      return demo::HtmlResponse(200, support::OfflineRoomPage());
    });
  }
  Start(2.0);
  WatchPlan plan = Plan();
  plan.interval = milliseconds(100);
  for (int i = 0; i < 30; ++i)
    service_->Watch({"quiet" + std::to_string(i), ""}, plan);
  RunFor(seconds(3));
  const std::vector<Clock::time_point> looks = Looks();
  EXPECT_GE(looks.size(), 4u);
  EXPECT_LE(looks.size(), 7u) << "2 a second for 3 s, and the first at once";
  for (std::size_t i = 1; i < looks.size(); ++i)
    EXPECT_GE(SecondsBetween(looks[i - 1], looks[i]), 0.45) << i;
}

}  // namespace
}  // namespace quillane
