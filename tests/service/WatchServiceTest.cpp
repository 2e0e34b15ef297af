// Watching rooms through the recording service against the local site: a room is recorded while
// it is live and watched again when it goes offline, a room that goes live later is recorded
// then, a page that cannot be read is said once, no room is asked twice at once, and stopping
// finishes every recording.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "ServiceSiteTest.h"
#include "service/RecordingService.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "support/RoomPages.h"
#include "support/SyntheticFlv.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A room of the test: live while `live` is set, its stream a few frames per connection.
struct TestRoom {
  std::atomic<bool> live{false};
  std::atomic<int> pageStatus{200};
  std::atomic<int> pagesInFlight{0};
  std::atomic<int> mostPagesInFlight{0};
  std::atomic<int> pagesRead{0};
};

// A room's change of state as the service told it.
struct RoomChange : StateChanged {
  RoomChange(std::string name, const StateChanged& change)
      : StateChanged(change), room(std::move(name)) {}
  std::string room;
};

class WatchServiceTest : public test::ServiceSiteTest {
 protected:
  void Serve(const std::string& name, TestRoom& room) {
    site().Route("", "/" + name, [this, name, &room](const demo::DemoRequest&) {
      const int inFlight = ++room.pagesInFlight;
      int most = room.mostPagesInFlight;
      while (inFlight > most && !room.mostPagesInFlight.compare_exchange_weak(most, inFlight)) {
      }
      ++room.pagesRead;
      demo::DemoResponse response =
          room.pageStatus != 200 ? demo::HtmlResponse(room.pageStatus, "<html>busy</html>")
          : room.live            ? demo::HtmlResponse(
                                       200, support::LiveRoomPage(At("/media/" + name + ".flv"), {{"hd", 0}}))
                      : demo::HtmlResponse(200, support::OfflineRoomPage());
      --room.pagesInFlight;
      return response;
    });
    site().Route("", "/media/" + name + ".flv", [&room](const demo::DemoRequest&) {
      static std::atomic<int> connection{0};
      if (!room.live) return demo::HtmlResponse(404, "<html>offline</html>");
      demo::DemoResponse response;
      response.headerLines = {"Content-Type: video/x-flv"};
      response.body = support::ConnectionStream(++connection, 10, "640x360");
      return response;
    });
  }

  // Events are taken on the jobs' threads as they come (an executor that runs each at once).
  void Start() {
    plan_.nameTemplate = (dir_ / "{room}" / "{room}-{part}.flv").string();
    plan_.interval = milliseconds(300);
    plan_.comebackLooks = {milliseconds(300)};  // as soon as the interval, at these speeds
    service_ = std::make_unique<RecordingService>(ServiceSettings{Settings(), {}, {}});
    subscription_ = service_->Subscribe(
        [](std::function<void()> call) { call(); },
        [this](const JobEvent& event) {
          const std::lock_guard lock(mutex_);
          if (const auto* change = std::get_if<StateChanged>(&event.what)) {
            changes_.push_back({event.room, *change});
            jobs_[event.room] = event.job;
          } else if (const auto* progressed = std::get_if<Progressed>(&event.what)) {
            if (progressed->progress.bytes > 0) written_.insert(progressed->file);
          }
          changed_.notify_all();
        });
  }

  JobId Watch(const std::string& room) { return service_->Watch({room, ""}, plan_); }

  void Stop(const std::string& room) {
    JobId job = 0;
    {
      const std::lock_guard lock(mutex_);
      job = jobs_[room];
    }
    service_->StopAndWait(job);
  }

  // Waits until the room has reported the state (with the detail, when one is given) more
  // often than `seen` times; false after 20 seconds.
  bool WaitFor(const std::string& room, JobState state, std::size_t seen = 0,
               const std::string& detail = "") {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, seconds(20), [&] { return Count(room, state, detail) > seen; });
  }

  std::size_t Count(const std::string& room, JobState state, const std::string& detail = "") {
    std::size_t count = 0;
    for (const RoomChange& change : changes_) {
      count += change.room == room && change.state == state &&
               (detail.empty() || change.reason == detail);
    }
    return count;
  }

  // Waits until the room has recorded into `count` files; false after 20 seconds.
  bool WaitForFiles(const std::string& room, std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, seconds(20), [&] {
      std::set<fs::path> files;
      for (const RoomChange& change : changes_) {
        if (change.room == room && change.state == JobState::Recording) files.insert(change.file);
      }
      return files.size() >= count;
    });
  }

  // Waits until the room's latest file has something in it.
  bool WaitForBytes(const std::string& room) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, seconds(20), [&] {
      fs::path latest;
      for (const RoomChange& change : changes_) {
        if (change.room == room && change.state == JobState::Recording) latest = change.file;
      }
      return !latest.empty() && written_.count(latest) > 0;
    });
  }

  std::vector<RoomChange> Changes() {
    const std::lock_guard lock(mutex_);
    return changes_;
  }

  WatchPlan plan_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RoomChange> changes_;
  std::map<std::string, JobId> jobs_;
  std::set<fs::path> written_;  // files that progress reports say hold something
};

TEST_F(WatchServiceTest, ARoomIsRecordedWhileLiveAndWatchedAgainAfter) {
  TestRoom early;
  TestRoom late;
  early.live = true;
  Serve("early", early);
  Serve("late", late);
  Start();
  EXPECT_NE(Watch("early"), 0u);
  EXPECT_NE(Watch("late"), 0u);
  EXPECT_EQ(Watch("late"), 0u) << "a room is watched once";

  ASSERT_TRUE(WaitFor("early", JobState::Recording));
  ASSERT_TRUE(WaitFor("late", JobState::Waiting));
  late.live = true;
  ASSERT_TRUE(WaitFor("late", JobState::Recording));
  std::this_thread::sleep_for(milliseconds(500));
  early.live = false;
  ASSERT_TRUE(WaitFor("early", JobState::Waiting, 0, "the room went offline"));
  early.live = true;
  ASSERT_TRUE(WaitForFiles("early", 2)) << "recorded again, into a new file, when live again";
  ASSERT_TRUE(WaitForBytes("early"));
  ASSERT_TRUE(WaitForBytes("late"));

  service_->StopAll();
  EXPECT_EQ(Count("early", JobState::Stopped), 1u);
  EXPECT_EQ(Count("late", JobState::Stopped), 1u);
  // Two stretches of the early room, one of the late one: each a finished file that plays.
  // (A stream that ends is reconnected: its file is reported again as it goes on.)
  std::vector<fs::path> files;
  for (const RoomChange& change : Changes()) {
    if (change.state == JobState::Recording &&
        std::find(files.begin(), files.end(), change.file) == files.end())
      files.push_back(change.file);
  }
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].parent_path(), dir_ / "early");
  for (const fs::path& file : files) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    const support::Probe probe = support::ProbeFile(file);
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(probe.format, "flv");
  }
  EXPECT_NE(files[0], files[2]) << "a new file for each broadcast";
  EXPECT_EQ(early.mostPagesInFlight.load(), 1) << "never two lookups of a room at once";
}

TEST_F(WatchServiceTest, APageThatCannotBeReadIsSaidOnce) {
  TestRoom busy;
  busy.pageStatus = 503;
  Serve("busy", busy);
  Start();
  Watch("busy");
  ASSERT_TRUE(WaitFor("busy", JobState::ReadFailed));
  const int read = busy.pagesRead;
  while (busy.pagesRead < read + 3)
    std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(Count("busy", JobState::ReadFailed), 1u) << "the same failure is said once";
  busy.pageStatus = 200;
  ASSERT_TRUE(WaitFor("busy", JobState::Waiting, 1));
  Stop("busy");
  EXPECT_EQ(Count("busy", JobState::Stopped), 1u);
  const std::vector<RoomChange> changes = Changes();
  EXPECT_NE(changes[1].reason.find("503"), std::string::npos) << changes[1].reason;
}

TEST_F(WatchServiceTest, StoppingFinishesEveryRecording) {
  std::vector<std::unique_ptr<TestRoom>> rooms;
  Start();
  for (int i = 0; i < 4; ++i) {
    rooms.push_back(std::make_unique<TestRoom>());
    rooms.back()->live = true;
    Serve("r" + std::to_string(i), *rooms.back());
    Watch("r" + std::to_string(i));
  }
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(WaitForBytes("r" + std::to_string(i)));
  service_->StopAll();
  for (int i = 0; i < 4; ++i) {
    const fs::path file = dir_ / ("r" + std::to_string(i)) / ("r" + std::to_string(i) + "-001.flv");
    SCOPED_TRACE(file);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
  }
}

}  // namespace
}  // namespace quillane
