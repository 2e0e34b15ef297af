// The recording service as a front end sees it: a subscriber hears what its jobs do, in order,
// on its own thread; a watched room without the quality asked for records the first and says so;
// a job told to stop says only its last word; each finished part goes to the user's program.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "ServiceSiteTest.h"
#include "platform/Environment.h"
#include "service/EventQueue.h"
#include "service/RecordingService.h"
#include "support/LocalSite.h"
#include "support/RoomPages.h"
#include "support/SyntheticFlv.h"
#include "support/TestFiles.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class RecordingServiceTest : public test::ServiceSiteTest {
 protected:
  // A room that is live until its stream (`seconds` long, sent at once) has been fetched once;
  // its page then reads offline.
  void ServeOneBroadcast(const std::string& name, int seconds) {
    site().Route("", "/" + name, [this, name](const demo::DemoRequest&) {
      return broadcastOver_
                 ? demo::HtmlResponse(200, support::OfflineRoomPage())
                 : demo::HtmlResponse(
                       200, support::LiveRoomPage(At("/media/" + name + ".flv"), {{"hd", 0}}));
    });
    site().Route("", "/media/" + name + ".flv", [this, seconds](const demo::DemoRequest&) {
      if (broadcastOver_.exchange(true)) return demo::HtmlResponse(404, "<html>over</html>");
      demo::DemoResponse response;
      response.headerLines = {"Content-Type: video/x-flv"};
      response.body = test::StreamOfSeconds(seconds);
      return response;
    });
  }

  void Start(std::vector<std::string> onPartDone = {}) {
    service_ =
        std::make_unique<RecordingService>(ServiceSettings{Settings(), std::move(onPartDone), {}});
    subscription_ = service_->Subscribe(queue_.Poster(), [this](const JobEvent& event) {
      if (std::this_thread::get_id() != testThread_) offThread_ = true;
      events_.push_back(event);
    });
  }

  WatchPlan Plan() const {
    WatchPlan plan;
    plan.nameTemplate = (dir_ / "{room}-{part}.flv").string();
    plan.interval = milliseconds(200);
    return plan;
  }

  void RunFor(milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until)
      queue_.RunFor(milliseconds(50));
  }

  // Runs the queue on this thread until `done` holds of the events; false after 20 s.
  template <typename Done>
  bool RunUntil(Done done) {
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      queue_.RunFor(milliseconds(100));
    }
    return done();
  }

  template <typename Value>
  std::vector<Value> All() const {
    std::vector<Value> values;
    for (const JobEvent& event : events_) {
      if (const auto* value = std::get_if<Value>(&event.what)) values.push_back(*value);
    }
    return values;
  }

  std::vector<PartFinished> Parts() const {
    std::vector<PartFinished> parts;
    for (const RecordingEvent& told : All<RecordingEvent>()) {
      if (const auto* part = std::get_if<PartFinished>(&told)) parts.push_back(*part);
    }
    return parts;
  }

  std::atomic<bool> broadcastOver_{false};
  EventQueue queue_;
  std::vector<JobEvent> events_;  // touched on this thread only
  const std::thread::id testThread_ = std::this_thread::get_id();
  bool offThread_ = false;
};

// What a kind of event is called in the order below.
std::string KindOf(const JobEvent& event) {
  if (std::holds_alternative<WentLive>(event.what)) return "went live";
  if (std::holds_alternative<RecordingStarted>(event.what)) return "started";
  if (std::holds_alternative<WentOffline>(event.what)) return "offline";
  if (const auto* told = std::get_if<RecordingEvent>(&event.what)) {
    if (std::holds_alternative<PartFinished>(*told)) return "part finished";
  }
  return {};
}

TEST_F(RecordingServiceTest, ASubscriberHearsARoomGoLiveRecordTwoPartsAndGoOfflineInOrder) {
  ServeOneBroadcast("show", 4);
  Start();
  WatchPlan plan = Plan();
  plan.segmentTime = milliseconds(1500);
  const JobId job = service_->Watch({"show", ""}, plan);
  ASSERT_TRUE(RunUntil([&] { return !All<WentOffline>().empty(); }));

  std::vector<std::string> order;
  for (const JobEvent& event : events_) {
    EXPECT_EQ(event.job, job);
    EXPECT_EQ(event.room, "show");
    if (const std::string kind = KindOf(event); !kind.empty()) order.push_back(kind);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"went live", "started", "part finished",
                                             "part finished", "offline"}));
  EXPECT_FALSE(offThread_) << "every event is delivered on the subscriber's thread";

  const std::vector<PartFinished> parts = Parts();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].file, dir_ / "show-001.flv");
  EXPECT_EQ(parts[1].file, dir_ / "show-002.flv");
  EXPECT_EQ(All<RecordingStarted>().at(0).file, dir_ / "show-001.flv");
  for (const PartFinished& part : parts) {
    SCOPED_TRACE(part.file);
    EXPECT_TRUE(fs::exists(part.file));
    EXPECT_EQ(part.size, fs::file_size(part.file));
    EXPECT_GE(part.length, milliseconds(1500));
    EXPECT_LE(part.length, milliseconds(2600));
  }
  const std::vector<RecordingEnded> ended = All<RecordingEnded>();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].result.end, RecordingEnd::RoomOffline);
  EXPECT_EQ(ended[0].result.files,
            (std::vector<fs::path>{dir_ / "show-001.flv", dir_ / "show-002.flv"}));
}

TEST_F(RecordingServiceTest, AWatchedRoomWithoutTheQualityRecordsTheFirstAndSaysSo) {
  ServeOneBroadcast("plain", 2);
  Start();
  service_->Watch({"plain", "蓝光"}, Plan());
  const auto recording = [&] {
    for (const StateChanged& change : All<StateChanged>()) {
      if (change.state == JobState::Recording) return true;
    }
    return false;
  };
  ASSERT_TRUE(RunUntil(recording)) << "recording from its first bytes on";
  const WentLive live = All<WentLive>().at(0);
  ASSERT_TRUE(live.substitution.has_value());
  EXPECT_EQ(*live.substitution, "画质 蓝光 不存在，录制 " + GbkToUtf8(live.quality));
  bool said = false;
  for (const StateChanged& change : All<StateChanged>())
    said |= change.state == JobState::Recording && change.note == *live.substitution;
  EXPECT_TRUE(said) << "the recording state carries the same words";
}

TEST_F(RecordingServiceTest, AJobToldToStopSaysOnlyItsEndAndTheFileItFinished) {
  // A second at once, then a frame every 20 ms for as long as the test lasts.
  site().Route("", "/media/long.flv",
               [](const demo::DemoRequest&) { return test::EndlessStream([] { return true; }); });
  Start();
  RecordRequest request;
  request.room = "long";
  request.row = {"hd", At("/media/long.flv")};
  request.output.nameTemplate = (dir_ / "long.flv").string();
  const JobStart started = service_->Record(request);
  ASSERT_FALSE(started.failure) << *started.failure;
  ASSERT_TRUE(RunUntil([&] { return !All<Progressed>().empty(); }));
  const std::size_t heard = events_.size();
  // Reports made meanwhile are queued (progress every 250 ms) but never delivered after the stop.
  std::this_thread::sleep_for(milliseconds(600));
  service_->Stop(started.job);
  ASSERT_TRUE(RunUntil([&] { return !All<RecordingEnded>().empty(); }));
  // Its end, and the file the stop finished: that is there whatever the stop showed.
  for (std::size_t i = heard; i < events_.size(); ++i) {
    const auto* told = std::get_if<RecordingEvent>(&events_[i].what);
    const auto* part = told ? std::get_if<PartFinished>(told) : nullptr;
    EXPECT_TRUE(std::holds_alternative<RecordingEnded>(events_[i].what) ||
                (part != nullptr && part->file == dir_ / "long.flv"))
        << "event " << i;
  }
  EXPECT_EQ(All<RecordingEnded>().at(0).result.end, RecordingEnd::Stopped);
  EXPECT_TRUE(fs::exists(dir_ / "long.flv"));
}

// Two programs watching one live room (two services stand in for them: each takes the room's
// lock through a handle of its own): one records, the other says who does, and takes over when
// that one ends.
TEST_F(RecordingServiceTest, ARoomIsRecordedByOneProgramAtATime) {
  site().Route("", "/shared", [this](const demo::DemoRequest&) {
    return demo::HtmlResponse(200, support::LiveRoomPage(At("/media/shared.flv"), {{"hd", 0}}));
  });
  site().Route("", "/media/shared.flv",
               [](const demo::DemoRequest&) { return test::EndlessStream([] { return true; }); });
  WatchPlan plan = Plan();
  plan.nameTemplate = (dir_ / "{room}-{date}-{time}-{part}.flv").string();
  plan.roomLocks = dir_ / "locks";
  Start();
  // Each service numbers its own jobs: the other's events are kept apart.
  std::vector<JobEvent> othersEvents;
  const auto states = [](const std::vector<JobEvent>& events, JobState state) {
    std::vector<StateChanged> found;
    for (const JobEvent& event : events) {
      const auto* change = std::get_if<StateChanged>(&event.what);
      if (change != nullptr && change->state == state) found.push_back(*change);
    }
    return found;
  };
  const JobId first = service_->Watch({"shared", ""}, plan);
  ASSERT_TRUE(RunUntil([&] { return !states(events_, JobState::Recording).empty(); }));

  RecordingService other(ServiceSettings{Settings(), {}, {}});
  const RecordingService::Subscription heard = other.Subscribe(
      queue_.Poster(), [&](const JobEvent& event) { othersEvents.push_back(event); });
  other.Watch({"shared", ""}, plan);
  ASSERT_TRUE(RunUntil([&] { return !states(othersEvents, JobState::Elsewhere).empty(); }));
  EXPECT_EQ(states(othersEvents, JobState::Elsewhere)[0].reason,
            "process " + std::to_string(platform::ProcessNumber()));
  RunFor(milliseconds(600));  // a few more looks of the other
  EXPECT_TRUE(states(othersEvents, JobState::Connecting).empty()) << "never two recordings";

  service_->StopAndWait(first);
  ASSERT_TRUE(RunUntil([&] { return !states(othersEvents, JobState::Recording).empty(); }))
      << "the other takes over";
  other.StopAll();
}

TEST_F(RecordingServiceTest, ARecordingWhoseFileCannotBeMadeDoesNotStart) {
  Start();
  RecordRequest request;
  request.room = "x";
  request.row = {"hd", At("/media/x.flv")};
  std::ofstream(dir_ / "a-file") << "not a folder";
  request.output.nameTemplate = (dir_ / "a-file" / "taken.flv").string();
  const JobStart started = service_->Record(request);
  ASSERT_TRUE(started.failure.has_value());
  EXPECT_EQ(started.job, 0u);
  EXPECT_NE(started.failure->find("taken.flv"), std::string::npos) << *started.failure;
}

#ifndef _WIN32
TEST_F(RecordingServiceTest, EachFinishedPartGoesToTheUsersProgramWhichSaysHowItEnded) {
  ServeOneBroadcast("hooked", 4);
  const fs::path script = dir_ / "upload.sh";
  const fs::path log = dir_ / "uploaded";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << log.string()
                        << "\"\necho \"sent $1\" >&2\nexit 3\n";
  fs::permissions(script, fs::perms::owner_all);
  Start({script.string()});
  WatchPlan plan = Plan();
  plan.segmentTime = milliseconds(1500);
  service_->Watch({"hooked", ""}, plan);
  ASSERT_TRUE(RunUntil([&] { return All<HookRan>().size() >= 2; }));
  const std::vector<HookRan> ran = All<HookRan>();
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0].file, dir_ / "hooked-001.flv");
  EXPECT_EQ(ran[1].file, dir_ / "hooked-002.flv");
  for (const HookRan& one : ran) {
    EXPECT_EQ(one.end.exitStatus, 3);
    EXPECT_EQ(one.end.errors, "sent " + one.file.string() + "\n");
  }
  EXPECT_EQ(support::ReadWholeFile(log),
            (dir_ / "hooked-001.flv").string() + "\n" + (dir_ / "hooked-002.flv").string() + "\n");
}
#endif

}  // namespace
}  // namespace quillane
