// record against rooms of the local site whose streams misbehave on purpose: reset every few
// seconds with addresses that expire, timestamps that start again at 0, another resolution after
// a reconnection, a stall. Each gives one file that a real prober reads, whose packets never go
// back in time per stream, and whose length is the stream time the site sent; each reconnection
// is a line on stderr; the room going offline ends it with exit 0.

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "FlvTags.h"
#include "cli/RunCli.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

struct CliRun {
  int status;
  std::string err;
};

class RecordReconnect : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    dir_ = support::TestFolder("record_reconnect_");
    fs::create_directories(dir_);
  }
  void TearDown() override {
    site().ResetRoomScripts();
    fs::remove_all(dir_);
    LocalSiteTest::TearDown();
  }

  CliRun Record(const std::string& room, const fs::path& file, const CliContext& context = {}) {
    std::ostringstream out, err;
    const int status = RunCli({"--site", site().Origin(), "--ca-file", site().CaFile(), "record",
                               room, "-o", file.string()},
                              context, out, err);
    return {status, err.str()};
  }

  // Per kind of stream, the packets' times never decrease; the number of packets.
  static std::size_t ExpectTimeRunsOn(const support::Probe& probe) {
    std::map<std::string, double> last;
    for (const support::ProbedPacket& packet : probe.packets) {
      auto [at, fresh] = last.emplace(packet.kind, packet.time);
      EXPECT_GE(packet.time, at->second) << packet.kind << " goes back in time";
      at->second = packet.time;
    }
    return probe.packets.size();
  }

  static std::size_t Lines(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }

  fs::path dir_;
};

TEST_F(RecordReconnect, ResetsAndExpiringAddressesGiveOneFileUntilTheRoomGoesOffline) {
  demo::RoomScript script;
  script.resetEvery = seconds(2);
  script.addressLifetime = seconds(5);
  script.offlineAfter = seconds(11);
  site().ScriptRoom("flaky", script);
  const fs::path file = dir_ / "flaky.flv";
  const CliRun run = Record("flaky", file);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("quillane-cli: the room went offline\n"), std::string::npos) << run.err;
  // Connections this short are no working ones: each is waited for longer than the last.
  EXPECT_GE(Lines(run.err, " reconnected after a gap of "), 2u) << run.err;
  EXPECT_NE(run.err.find("reset"), std::string::npos) << "the reason is named: " << run.err;
  EXPECT_FALSE(fs::exists(file.string() + ".part"));

  const support::Probe probe = support::ProbePackets(file);
  ASSERT_TRUE(probe.ran);
  EXPECT_EQ(probe.format, "flv");
  EXPECT_GT(ExpectTimeRunsOn(probe), 100u);
  const double sent = static_cast<double>(site().StreamTimeSent("flaky").count()) / 1000.0;
  EXPECT_GT(sent, 5.0);
  EXPECT_NEAR(probe.duration, sent, 2.0);
}

TEST_F(RecordReconnect, TimestampsThatStartAgainAtZeroRunOnInTheFile) {
  demo::RoomScript script;
  script.resetEvery = seconds(2);
  script.restartTimestamps = true;
  script.offlineAfter = seconds(7);
  site().ScriptRoom("restart", script);
  const fs::path file = dir_ / "restart.flv";
  const CliRun run = Record("restart", file);
  EXPECT_EQ(run.status, 0) << run.err;
  const support::Probe probe = support::ProbePackets(file);
  ASSERT_TRUE(probe.ran);
  ExpectTimeRunsOn(probe);
  const double sent = static_cast<double>(site().StreamTimeSent("restart").count()) / 1000.0;
  EXPECT_NEAR(probe.duration, sent, 2.0);
  EXPECT_GT(probe.duration, 3.0) << "not only the first connection's time";
}

TEST_F(RecordReconnect, AnotherResolutionAfterAReconnectionIsWrittenInOrder) {
  demo::RoomScript script;
  script.resetEvery = seconds(2);
  script.changeResolution = true;
  script.offlineAfter = seconds(5);
  site().ScriptRoom("resize", script);
  const fs::path file = dir_ / "resize.flv";
  const CliRun run = Record("resize", file);
  EXPECT_EQ(run.status, 0) << run.err;

  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const auto flv = demo::ReadFlv(bytes);
  ASSERT_TRUE(flv.has_value());
  std::vector<std::string> configurations;
  for (const demo::FlvTag& tag : flv->tags) {
    const std::string_view data = tag.bytes.substr(11);
    if (tag.type == 9 && data.size() > 1 && data[1] == 0) configurations.emplace_back(data);
  }
  ASSERT_EQ(configurations.size(), 2u) << "the first size's, then the second's, once each";
  EXPECT_NE(configurations[0], configurations[1]);

  const std::vector<std::pair<int, int>> sizes = support::VideoFrameSizes(file);
  ASSERT_FALSE(sizes.empty());
  std::vector<std::pair<int, int>> distinct;
  for (const auto& size : sizes) {
    if (distinct.empty() || distinct.back() != size) distinct.push_back(size);
  }
  ASSERT_EQ(distinct.size(), 2u) << "frames of the first size, then of the second";
}

TEST_F(RecordReconnect, AStalledStreamIsTakenUpAgainAtTheIdleLimit) {
  demo::RoomScript script;
  script.stallAfter = seconds(2);
  script.offlineAfter = seconds(7);
  site().ScriptRoom("stall", script);
  CliContext context;
  context.limits.idleTimeout = seconds(1);
  const fs::path file = dir_ / "stall.flv";
  const CliRun run = Record("stall", file, context);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("the idle limit"), std::string::npos) << run.err;
  EXPECT_GE(Lines(run.err, " reconnected after a gap of "), 1u) << run.err;
  ExpectTimeRunsOn(support::ProbePackets(file));
}

// stderr as the recording writes it, from its own thread: a test may wait for a line while the
// recording goes on.
class WatchedStream : public std::streambuf {
 public:
  // Whether `part` was written within `wait`.
  bool WaitFor(const std::string& part, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, wait, [&] { return text_.find(part) != std::string::npos; });
  }
  std::string Text() {
    const std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      const char byte = static_cast<char>(c);
      xsputn(&byte, 1);
    }
    return c;
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    {
      const std::lock_guard lock(mutex_);
      text_.append(bytes, static_cast<std::size_t>(count));
    }
    written_.notify_all();
    return count;
  }

  std::mutex mutex_;
  std::condition_variable written_;
  std::string text_;
};

// The folder of the recording removed while it records: it says so at once and goes on, and at
// the end the file is at its name, holding the whole recording.
TEST_F(RecordReconnect, AFolderRemovedWhileItRecordsLosesNothing) {
  demo::RoomScript script;
  script.offlineAfter = seconds(8);
  site().ScriptRoom("vanish", script);
  const fs::path folder = dir_ / "录像";
  const fs::path file = folder / "vanish.flv";
  WatchedStream errors;
  std::ostream err(&errors);
  int status = -1;
  std::thread recording([&] {
    std::ostringstream out;
    status = RunCli({"--site", site().Origin(), "--ca-file", site().CaFile(), "record", "vanish",
                     "-o", file.string()},
                    {}, out, err);
  });
  // Once two seconds are on disk, the folder goes.
  for (int i = 0; i < 100 && !fs::exists(file.string() + ".part"); ++i)
    std::this_thread::sleep_for(milliseconds(50));
  std::this_thread::sleep_for(seconds(2));
  fs::remove_all(folder);
  EXPECT_TRUE(errors.WaitFor("was removed or moved", seconds(4)))
      << "told while it records, not at the end: " << errors.Text();
  recording.join();
  EXPECT_EQ(status, 0) << errors.Text();
  EXPECT_FALSE(fs::exists(file.string() + ".part"));
  const support::Probe probe = support::ProbePackets(file);
  ASSERT_TRUE(probe.ran) << errors.Text();
  ExpectTimeRunsOn(probe);
  const double sent = static_cast<double>(site().StreamTimeSent("vanish").count()) / 1000.0;
  EXPECT_GT(sent, 5.0);
  EXPECT_NEAR(probe.duration, sent, 1.0) << "the seconds before the folder went are there too";
}

}  // namespace
}  // namespace quillane
