// The recorder against the local site: a stream that breaks is looked up again and goes on in
// the same file with its time running on, the same quality by name, the room going offline ends
// it, failures in a row end it after the retry time, the duration counts the file's time, and a
// stop ends it at once.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "record/FlvReader.h"
#include "record/Recorder.h"
#include "room/RoomStreamResolver.h"
#include "support/LocalSite.h"
#include "support/RoomPages.h"
#include "support/ServedPages.h"
#include "support/SyntheticFlv.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;

// One tag as read back from the file: type 9 is video, 8 audio and 18 script data, as in FLV.
struct FileTag {
  std::uint8_t type;
  std::uint32_t timestamp;
  std::string data;
};

// headers counts the file headers the reader saw; pending is what it held back as an unfinished
// tag, so 0 means the file ends exactly at a tag's end.
struct FileContents {
  int headers = 0;
  std::vector<FileTag> tags;
  std::size_t pending = 0;
};

// Reads the whole file into memory and feeds it in one piece, copying each tag's data into a
// FileTag.
FileContents ReadRecording(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  FileContents contents;
  FlvReader reader(
      [&](std::string_view) {
        ++contents.headers;
        return true;
      },
      [&](const FlvTag& tag) {
        contents.tags.push_back({tag.type, tag.timestamp, std::string(tag.data)});
        return true;
      });
  reader.Feed(bytes);
  contents.pending = reader.Pending();
  return contents;
}

// One file at `path`, replaced when it is there.
OutputPlan PlanFor(const fs::path& path) {
  OutputPlan plan;
  plan.nameTemplate = path.string();
  plan.replace = true;
  return plan;
}

// Each test gets its own folder beside the local site; pagesRead_ and connections_ are atomic and
// streamQueries_ is guarded by mutex_ because the route handlers may run off the test's thread.
class RecorderTest : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    dir_ = support::TestFolder("recorder_");
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    LocalSiteTest::TearDown();
  }

  // The room page at /room: live with `variants` for the first `livePages` reads, offline after.
  void ServeRoom(int livePages, std::vector<support::Variant> variants = {{"hd", 2000}}) {
    // pagesRead_ counts the first lookup and every later one alike, so livePages 3 serves three
    // live pages and the fourth read finds the room offline.
    site().Route("", "/room", [this, livePages, variants](const demo::DemoRequest&) {
      const int read = ++pagesRead_;
      return demo::HtmlResponse(200, read <= livePages
                                         ? support::LiveRoomPage(At("/media/stream.flv"), variants)
                                         : support::OfflineRoomPage());
    });
  }

  // The stream at /media/stream.flv: `answer` makes connection n's response (from 1).
  void ServeStream(std::function<demo::DemoResponse(int, const demo::DemoRequest&)> answer) {
    site().Route("", "/media/stream.flv", [this, answer](const demo::DemoRequest& request) {
      // Connections are numbered from 1 in the order they arrive; each one's query is kept so a
      // test can check which variant was asked for.
      const int connection = ++connections_;
      {
        const std::lock_guard lock(mutex_);
        streamQueries_.push_back(request.Query());
      }
      return answer(connection, request);
    });
  }

  // With reset false the body ends normally; with reset true the connection is cut after it.
  static demo::DemoResponse FlvResponse(std::string body, bool reset) {
    demo::DemoResponse response;
    response.headerLines = {"Content-Type: video/x-flv"};
    response.body = std::move(body);
    response.resetAfterBody = reset;
    if (reset) {
      // More is announced than comes: the reset cuts the body.
      response.contentLength = response.body.size() + 1000;
      // No pieces follow the body, so the connection breaks short of the announced length.
      response.piece = [](std::size_t) -> std::optional<std::string> { return std::nullopt; };
    }
    return response;
  }

  // Resolves the room once to find the address of `quality`, then gives the recorder a lookUp that
  // resolves it again on each reconnection; the file is always dir_/show.flv.
  RecordingResult Record(RecordingOptions options, const std::string& quality = "hd",
                         const StopSource* stop = nullptr) {
    const ConnectionSettings settings = Settings();
    const RoomResult first = ResolveRoom(settings, "room");
    EXPECT_FALSE(first.rows.empty()) << "the room's first page lists its streams";
    RecordingSource source;
    for (const StreamRow& row : first.rows) {
      // The last row with that quality name wins; if none matches, the address stays unset.
      if (row.quality == quality) source.address = row.address;
    }
    source.quality = quality;
    source.lookUp = [settings] { return ResolveRoom(settings, "room"); };
    source.fetch = [settings](const StreamRequest& request) {
      return StreamFetch(request, settings);
    };
    if (!options.random) options.random = [] { return 0.0; };  // the shortest waits
    RecordingOutput output(PlanFor(dir_ / "show.flv"));
    Recorder recorder(std::move(source), std::move(options), output);
    // Without a given stop, neverStopped_ is used, which no test stops; events and progress
    // reports are kept in the order they come.
    return recorder.Run(
        stop != nullptr ? *stop : neverStopped_,
        [this](const RecordingEvent& event) { events_.push_back(event); },
        [this](const RecordingProgress& progress) { progress_.push_back(progress); });
  }

  // Picks the events of one alternative out of the variant list, keeping their order.
  template <typename Event>
  std::vector<Event> EventsOf() const {
    std::vector<Event> found;
    for (const RecordingEvent& event : events_) {
      if (const auto* e = std::get_if<Event>(&event)) found.push_back(*e);
    }
    return found;
  }

  fs::path dir_;
  std::atomic<int> pagesRead_{0};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<std::string> streamQueries_;
  std::vector<RecordingEvent> events_;
  std::vector<RecordingProgress> progress_;
  StopSource neverStopped_;
};

TEST_F(RecorderTest, ABrokenStreamGoesOnInOneFileUntilTheRoomGoesOffline) {
  ServeRoom(3);  // the first lookup and two more; the fourth reads offline
  ServeStream([](int connection, const demo::DemoRequest&) {
    // The first connection is reset, the second ends, the third is reset.
    return FlvResponse(support::ConnectionStream(connection, 5, "640x360"), connection != 2);
  });
  // The trace: connection 1 is reset, lookup 2 is live, connection 2 ends, lookup 3 is live,
  // connection 3 is reset, lookup 4 reads offline; so 3 connections, 2 reconnections and 4 page
  // reads.
  const RecordingResult result = Record({});
  EXPECT_EQ(result.end, RecordingEnd::RoomOffline);
  EXPECT_EQ(result.reason, "the room went offline");
  EXPECT_TRUE(result.kept);
  EXPECT_EQ(result.progress.reconnections, 2);
  EXPECT_EQ(connections_.load(), 3);
  EXPECT_EQ(pagesRead_.load(), 4);

  const FileContents file = ReadRecording(dir_ / "show.flv");
  EXPECT_FALSE(fs::exists(dir_ / "show.flv.part"));
  EXPECT_EQ(file.headers, 1);
  EXPECT_EQ(file.pending, 0u);
  // Each connection brings 5 video and 5 audio frames, 10 tags; the metadata and the two
  // configurations are written once, so 3 + 30.
  ASSERT_EQ(file.tags.size(), 3u + 3 * 10) << "metadata and configurations once, every frame";
  std::vector<std::string> videoFrames;
  std::uint32_t lastVideo = 0;
  std::uint32_t lastAudio = 0;
  for (const FileTag& tag : file.tags) {
    // Every tag that is not video, script data included, is checked against the audio time.
    std::uint32_t& last = tag.type == 9 ? lastVideo : lastAudio;
    EXPECT_GE(tag.timestamp, last) << "per track the file's time never goes back";
    last = tag.timestamp;
    // A second data byte of 1 marks an AVC frame and 0 a configuration, so only frames are
    // gathered here.
    if (tag.type == 9 && tag.data.size() > 5 && tag.data[1] == 1) videoFrames.push_back(tag.data);
  }
  ASSERT_EQ(videoFrames.size(), 15u);
  // Index 5 is the sixth video frame, the first of the second connection.
  EXPECT_EQ(videoFrames[5], support::AvcFrame(true, "c2f0")) << "in the order they arrived";
  // Each connection goes on one frame after the later track of the last: its audio, 10 ms after
  // its video.
  EXPECT_EQ(lastVideo, 14u * 40 + 2 * 10);

  // One resume per reconnection: the first after connection 1's reset, the second after connection
  // 2's clean end; the three StreamLost events count every break, including the last one before
  // the room read offline.
  const auto resumed = EventsOf<StreamResumed>();
  ASSERT_EQ(resumed.size(), 2u);
  EXPECT_NE(resumed[0].reason.find("reset"), std::string::npos) << resumed[0].reason;
  EXPECT_EQ(resumed[1].reason, "the stream ended");
  EXPECT_EQ(resumed[1].reconnections, 2);
  EXPECT_EQ(EventsOf<StreamLost>().size(), 3u);
  ASSERT_FALSE(progress_.empty());
  // The last progress report matches the finished file's size, so it comes after the final write.
  EXPECT_EQ(progress_.back().bytes, fs::file_size(dir_ / "show.flv"));
}

TEST_F(RecorderTest, FailuresInARowEndItAfterTheRetryTime) {
  // The room stays live for every lookup, so only the retry time can end the recording.
  ServeRoom(1000);
  ServeStream(
      [](int, const demo::DemoRequest&) { return demo::HtmlResponse(404, "<html>gone</html>"); });
  RecordingOptions options;
  options.retryFor = std::chrono::milliseconds(1500);
  const RecordingResult result = Record(options);
  EXPECT_EQ(result.end, RecordingEnd::GaveUp);
  EXPECT_EQ(result.reason, "HTTP 404");
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_EQ(result.failure->kind, FailureKind::HttpStatus);
  EXPECT_FALSE(result.kept);
  EXPECT_TRUE(fs::is_empty(dir_)) << "nothing arrived: no file, no .part";
  // Waits of 0.8 s, then of what is left of the retry time rather than 1.6 s: the third failure
  // comes at the retry time, and ends it.
  EXPECT_EQ(connections_.load(), 3);
  const auto waits = EventsOf<RetryWaiting>();
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0].wait, std::chrono::milliseconds(800));
  EXPECT_LT(waits[1].wait, std::chrono::milliseconds(700));
  // The cut wait stays above zero: the third attempt still falls inside the retry time.
  EXPECT_GT(waits[1].wait, std::chrono::milliseconds(0));
  EXPECT_EQ(waits[1].reason, "HTTP 404");
}

// A stream that drops after a few frames each time is no working stream: it is waited for longer
// each time, like one that fails, and given up after the retry time however many frames came.
TEST_F(RecorderTest, AStreamThatDropsAfterAFewFramesBacksOff) {
  ServeRoom(1000);
  ServeStream([](int connection, const demo::DemoRequest&) {
    return FlvResponse(support::ConnectionStream(connection, 3, "640x360"), true);
  });
  RecordingOptions options;
  options.retryFor = std::chrono::milliseconds(3500);
  const RecordingResult result = Record(options);
  EXPECT_EQ(result.end, RecordingEnd::GaveUp);
  EXPECT_TRUE(result.kept);
  const auto waits = EventsOf<RetryWaiting>();
  ASSERT_GE(waits.size(), 3u);
  // Drops are backed off like failures: 800 ms, then 1600 ms, then at most the 1100 ms left of 3.5
  // s after both.
  EXPECT_EQ(waits[0].wait, std::chrono::milliseconds(800));
  EXPECT_EQ(waits[1].wait, std::chrono::milliseconds(1600));
  EXPECT_LT(waits[2].wait, std::chrono::milliseconds(1100)) << "what is left of the 3.5 s";
  // Every connection but the last is followed by a wait; the last failure falls past the retry
  // time and ends the recording.
  EXPECT_EQ(connections_.load(), static_cast<int>(waits.size()) + 1);
  EXPECT_EQ(EventsOf<StreamResumed>().size(), waits.size()) << "each came back, briefly";
}

TEST_F(RecorderTest, WithoutRetriesTheStreamsEndEndsIt) {
  const struct {
    const char* name;
    bool reset;
    RecordingEnd end;
  } cases[] = {{"an end", false, RecordingEnd::StreamEnded},
               {"a reset", true, RecordingEnd::StreamFailed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters carry over between cases, so connections_ starts again at 0; pagesRead_ does
    // not, but 1000 live pages is plenty for both.
    connections_ = 0;
    ServeRoom(1000);
    ServeStream([reset = c.reset](int connection, const demo::DemoRequest&) {
      return FlvResponse(support::ConnectionStream(connection, 4, "640x360"), reset);
    });
    RecordingOptions options;
    options.retry = false;
    const RecordingResult result = Record(options);
    // Without retries, a clean end gives StreamEnded and a reset gives StreamFailed, with one
    // connection either way.
    EXPECT_EQ(result.end, c.end);
    EXPECT_TRUE(result.kept);
    EXPECT_EQ(connections_.load(), 1);
    // 4 video and 4 audio frames after the metadata and the two configurations; replace in PlanFor
    // lets the second case write over the first case's show.flv.
    EXPECT_EQ(ReadRecording(dir_ / "show.flv").tags.size(), 3u + 8);
  }
}

TEST_F(RecorderTest, TheDurationCountsTheFilesTimeAcrossConnections) {
  ServeRoom(1000);
  ServeStream([](int connection, const demo::DemoRequest&) {
    return FlvResponse(support::ConnectionStream(connection, 5, "640x360"), false);
  });
  RecordingOptions options;
  // The duration is measured in the file's time: connection 1's frames end short of 300 ms, so a
  // second connection is made and cut once its tags reach the limit.
  options.duration = std::chrono::milliseconds(300);
  const RecordingResult result = Record(options);
  EXPECT_EQ(result.end, RecordingEnd::DurationReached);
  EXPECT_EQ(connections_.load(), 2);
  const FileContents file = ReadRecording(dir_ / "show.flv");
  std::uint32_t last = 0;
  for (const FileTag& tag : file.tags)
    last = std::max(last, tag.timestamp);
  // 0..160 ms from the first connection, 200..290 from the second.
  EXPECT_EQ(last, 290u);
  // streamTime in the result is the same file time, not the wall time spent.
  EXPECT_EQ(result.progress.streamTime, std::chrono::milliseconds(290));
}

// Bytes that bring no frame, script data after script data, are no stream: the connection is
// given up after the limit and, with retries, tried again until the retry time runs out.
TEST_F(RecorderTest, AStreamOfScriptDataAloneIsGivenUp) {
  const struct {
    const char* name;
    bool retry;
    RecordingEnd end;
  } cases[] = {{"without retries", false, RecordingEnd::StreamFailed},
               {"with retries", true, RecordingEnd::GaveUp}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    connections_ = 0;
    ServeRoom(1000);
    ServeStream([](int connection, const demo::DemoRequest&) {
      // The first connection brings frames before its script data; the later ones none at all.
      demo::DemoResponse response = FlvResponse(
          connection == 1
              ? support::ConnectionStream(connection, 3, "640x360")
              : support::FlvHeader() + support::FlvTagBytes(18, 0, support::OnMetaData()),
          false);
      response.piece = [](std::size_t index) -> std::optional<std::string> {
        // 1000 pieces 20 ms apart would run 20 s, far past the 300 ms frameless limit, so the
        // limit and not the body's end closes each connection.
        if (index >= 1000) return std::nullopt;
        return support::FlvTagBytes(18, 0, support::OnMetaData());
      };
      response.pieceDelay = std::chrono::milliseconds(20);
      return response;
    });
    RecordingOptions options;
    options.retry = c.retry;
    options.retryFor = std::chrono::milliseconds(1000);
    options.framelessLimit = std::chrono::milliseconds(300);
    const RecordingResult result = Record(options);
    EXPECT_EQ(result.end, c.end);
    // Both cases give the same reason; with retries it is the reason of the last failure before
    // the retry time ran out.
    EXPECT_EQ(result.reason, "the stream brings no audio or video");
    EXPECT_TRUE(result.kept) << "the first connection's frames";
    EXPECT_EQ(connections_.load() > 1, c.retry) << connections_.load();
    const std::vector<FileTag> tags = ReadRecording(dir_ / "show.flv").tags;
    // Apart from script tags, only connection 1's two configurations and its 3 video and 3 audio
    // frames are written.
    EXPECT_EQ(
        std::count_if(tags.begin(), tags.end(), [](const FileTag& t) { return t.type != 18; }),
        2 + 6)
        << "the configurations and the first connection's frames";
  }
}

TEST_F(RecorderTest, TheSameQualityByNameOrTheFirstWhenItIsGone) {
  std::atomic<int> pages{0};
  // Reads 1 and 2 list sd at different positions, read 3 lists no sd at all, and read 4 is
  // offline.
  site().Route("", "/room", [this, &pages](const demo::DemoRequest&) {
    const int read = ++pages;
    const std::string stream = At("/media/stream.flv");
    if (read == 1)
      return demo::HtmlResponse(200, support::LiveRoomPage(stream, {{"hd", 2000}, {"sd", 500}}));
    if (read == 2)
      return demo::HtmlResponse(200, support::LiveRoomPage(stream, {{"sd", 500}, {"hd", 2000}}));
    if (read == 3)
      return demo::HtmlResponse(200, support::LiveRoomPage(stream, {{"ld", 250}, {"xd", 100}}));
    return demo::HtmlResponse(200, support::OfflineRoomPage());
  });
  ServeStream([](int connection, const demo::DemoRequest&) {
    return FlvResponse(support::ConnectionStream(connection, 2, "640x360"), false);
  });
  const RecordingResult result = Record({}, "sd");
  EXPECT_EQ(result.end, RecordingEnd::RoomOffline);
  // The handler writes streamQueries_ under the same mutex.
  const std::lock_guard lock(mutex_);
  EXPECT_EQ(streamQueries_,
            (std::vector<std::string>{"k=1&ratio=500", "k=1&ratio=500", "k=1&ratio=250"}));
  const auto connecting = EventsOf<StreamConnecting>();
  ASSERT_EQ(connecting.size(), 3u);
  EXPECT_EQ(connecting[2].quality, "ld");
}

TEST_F(RecorderTest, AChangedResolutionIsWrittenAndTheSameIsNot) {
  ServeRoom(3);
  ServeStream([](int connection, const demo::DemoRequest&) {
    return FlvResponse(
        support::ConnectionStream(connection, 2, connection < 3 ? "640x360" : "1280x720"), false);
  });
  Record({});
  std::vector<std::string> configs;
  for (const FileTag& tag : ReadRecording(dir_ / "show.flv").tags) {
    // Only configurations are gathered; the list shows that the repeat from connection 2 was left
    // out and the changed one written.
    if (tag.type == 9 && tag.data[1] == 0) configs.push_back(tag.data);
  }
  EXPECT_EQ(configs, (std::vector<std::string>{support::AvcSequenceHeader("640x360"),
                                               support::AvcSequenceHeader("1280x720")}));
}

TEST_F(RecorderTest, AStopEndsItWhileItWaits) {
  ServeRoom(1000);
  ServeStream(
      [](int, const demo::DemoRequest&) { return demo::HtmlResponse(503, "<html>busy</html>"); });
  StopSource stop;
  // Stops the recorder once the second connection has been made; after that the recorder makes no
  // third attempt.
  std::thread stopper([&] {
    while (connections_.load() < 2)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop.Stop();
  });
  const RecordingResult result = Record({}, "hd", &stop);
  stopper.join();
  EXPECT_EQ(result.end, RecordingEnd::Stopped);
  // A stop carries no reason.
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(connections_.load(), 2) << "no attempt after the stop";
}

TEST_F(RecorderTest, AnUnwritableFileEndsItBeforeAnythingIsAsked) {
  ServeRoom(1000);
  ServeStream([](int connection, const demo::DemoRequest&) {
    return FlvResponse(support::ConnectionStream(connection, 2, "640x360"), false);
  });
  // A plain file named a-file stands where the folder should be, so creating show.flv beneath it
  // fails with "Not a directory".
  std::ofstream(dir_ / "a-file") << "not a folder";
  RecordingOutput output(PlanFor(dir_ / "a-file" / "show.flv"));
  RecordingSource source;
  source.address = At("/media/stream.flv");
  // The address is set directly and the lookUp returns an empty room; null event and progress
  // callbacks are passed to Run.
  source.lookUp = [] { return RoomResult{}; };
  source.fetch = [this](const StreamRequest& request) { return StreamFetch(request, Settings()); };
  Recorder recorder(std::move(source), {}, output);
  const StopSource stop;
  const RecordingResult result = recorder.Run(stop, nullptr, nullptr);
  EXPECT_EQ(result.end, RecordingEnd::WriteFailed);
  EXPECT_NE(result.reason.find("Not a directory"), std::string::npos) << result.reason;
  // The write failure ends the recording before any connection is made.
  EXPECT_EQ(connections_.load(), 0);
}

}  // namespace
}  // namespace quillane
