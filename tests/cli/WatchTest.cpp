// watch: the saved list changed and shown, what the command line refuses, and the real program
// watching three rooms of the demo site (live, going live, going offline) until SIGTERM.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "cli/RunCli.h"
#include "cli/WatchCommand.h"
#include "support/ConfigHome.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

class Watch : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    dir_ = support::TestFolder("watch_");
    fs::create_directories(dir_);
    config_.emplace(dir_ / "config");
  }
  void TearDown() override {
    config_.reset();
    site().ResetRoomScripts();
    fs::remove_all(dir_);
    LocalSiteTest::TearDown();
  }

  CliRun Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--site", site().Origin(), "--ca-file", site().CaFile()});
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
  }

  fs::path ListFile() const { return dir_ / "config" / "quillane" / "watch.json"; }

  fs::path dir_;
  std::optional<support::ConfigHome> config_;
};

TEST_F(Watch, TheSavedListIsChangedAndShown) {
  EXPECT_EQ(Cli({"watch", "--list"}).out, "") << "no list yet: an empty one";
  EXPECT_EQ(Cli({"watch", "--add", "100100", "--quality", "超清"}).status, 0);
  EXPECT_EQ(Cli({"watch", "--add", "lpl"}).status, 0);
  EXPECT_EQ(Cli({"watch", "--add", "100100"}).status, 0) << "added again: its quality changes";
  EXPECT_EQ(Cli({"watch", "--list"}).out, "100100\nlpl\n");
  EXPECT_EQ(Cli({"watch", "--add", "100100", "--quality", "超清"}).status, 0);
  EXPECT_EQ(Cli({"watch", "--list"}).out, "100100\t超清\nlpl\n");
  EXPECT_EQ(Cli({"watch", "--remove", "lpl"}).status, 0);
  EXPECT_EQ(Cli({"watch", "--list"}).out, "100100\t超清\n");
  const CliRun missing = Cli({"watch", "--remove", "999"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "quillane-cli: \"999\" is not in the watch list\n");
  EXPECT_NE(support::ReadWholeFile(ListFile()).find("\"room\": \"100100\""), std::string::npos);
}

TEST_F(Watch, ABrokenListIsKeptAsideAndSaid) {
  fs::create_directories(ListFile().parent_path());
  std::ofstream(ListFile()) << "{\"rooms\": [";
  const CliRun listed = Cli({"watch", "--list"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.err.find("is not a list of rooms; it was kept as"), std::string::npos)
      << listed.err;
  EXPECT_EQ(support::ReadWholeFile(ListFile().string() + ".bad"), "{\"rooms\": [");
  const CliRun nothing = Cli({"watch"});
  EXPECT_EQ(nothing.status, 2);
  EXPECT_NE(nothing.err.find("nothing to watch"), std::string::npos) << nothing.err;
}

TEST_F(Watch, AListThatCannotBeReadIsNotWrittenOver) {
  fs::create_directories(ListFile());  // a folder where the list should be
  const CliRun added = Cli({"watch", "--add", "100100"});
  EXPECT_EQ(added.status, 2);
  EXPECT_NE(added.err.find("cannot be read"), std::string::npos) << added.err;
  EXPECT_NE(added.err.find("the watch list is left unchanged"), std::string::npos) << added.err;
  EXPECT_TRUE(fs::is_directory(ListFile()));
}

// Two consoles changing the saved list at once, a hundred rooms each: every room is kept.
TEST_F(Watch, TwoProgramsAddingAtOnceLoseNoRoom) {
  auto adds = [](char prefix, int& failed) {
    for (int i = 0; i < 100; ++i) {
      const support::ProgramRun run = support::RunFromPath(
          {QUILLANE_CLI_PROGRAM, "watch", "--add", prefix + std::to_string(i)}, true);
      failed += run.exitStatus == 0 ? 0 : 1;
    }
  };
  int failedA = 0, failedB = 0;
  std::thread a(adds, 'a', std::ref(failedA));
  std::thread b(adds, 'b', std::ref(failedB));
  a.join();
  b.join();
  EXPECT_EQ(failedA + failedB, 0);
  const CliRun listed = Cli({"watch", "--list"});
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 200) << listed.out;
}

TEST_F(Watch, OptionsThatDoNotFitAreUsageErrors) {
  const std::vector<std::string> cases[] = {
      {"watch", "1", "--interval", "5"},
      {"watch", "1", "--interval", "x"},
      {"watch", "--add"},
      {"watch", "--add", ""},
      {"watch", "--remove", ""},
      {"watch", "1", ""},
      {"watch", "--add", "1", "--remove", "2"},
      {"watch", "--list", "1"},
      {"watch", "--add", "1", "-o", "x.flv"},
      {"watch", "--remove", "1", "--quality", "hd"},
      {"watch", "1", "--json"},
      {"watch", "1", "--duration", "10"},
      {"room", "1", "--interval", "10"},
      {"record", "1", "-o", "x.flv", "--list"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: quillane-cli"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(site().Requests().empty());
}

// A watch run by the program's own code on a thread of the test, its stderr written to `errFile`
// as it goes, a room's looks 500 ms apart; Stop() ends it as a stop request (Ctrl+C) does.
class RunningWatch {
 public:
  RunningWatch(std::vector<std::string> watchArgs, const fs::path& errFile, demo::DemoSite& site) {
    std::vector<std::string> args = {"--site", site.Origin(), "--ca-file", site.CaFile(), "watch"};
    args.insert(args.end(), watchArgs.begin(), watchArgs.end());
    CliContext context;
    context.watchInterval = milliseconds(500);
    context.whenStopRequested = [this](std::function<void()> stop) {
      const std::lock_guard lock(mutex_);
      stop_ = std::move(stop);
    };
    thread_ = std::thread([this, args, context, errFile] {
      std::ofstream err(errFile, std::ios::binary);
      std::ostringstream out;
      status_ = RunCli(args, context, out, err);
    });
  }
  ~RunningWatch() { Stop(); }

  // Asks the watch to stop and waits for it; its exit status.
  int Stop() {
    if (!thread_.joinable()) return status_;
    {
      const std::lock_guard lock(mutex_);
      if (stop_) stop_();
    }
    thread_.join();
    return status_;
  }

 private:
  std::mutex mutex_;
  std::function<void()> stop_;
  int status_ = -1;
  std::thread thread_;
};

// Waits until stderr holds every one of `lines` (30 s at most), then `settle` more.
std::string WaitForLines(const fs::path& errFile, const std::vector<std::string>& lines,
                         std::chrono::milliseconds settle) {
  const auto deadline = std::chrono::steady_clock::now() + seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string err = support::ReadWholeFile(errFile);
    if (std::all_of(lines.begin(), lines.end(),
                    [&](const std::string& line) { return err.find(line) != std::string::npos; }))
      break;
    std::this_thread::sleep_for(milliseconds(100));
  }
  std::this_thread::sleep_for(settle);
  return support::ReadWholeFile(errFile);
}

// A watch of three rooms: one live, one that goes live, one that goes offline. A stop request
// ends it: every recording finished.
TEST_F(Watch, RecordsEachLiveStretchUntilStopped) {
  demo::RoomScript later;
  later.liveAfter = seconds(3);
  site().ScriptRoom("wlater", later);
  demo::RoomScript ends;
  ends.offlineAfter = seconds(3);
  site().ScriptRoom("wends", ends);
  site().ScriptRoom("wlive", demo::RoomScript{});

  const fs::path errFile = dir_ / "stderr";
  RunningWatch watch(
      {"wlive", "wlater", "wends", "-o", (dir_ / "{room}" / "{room}-{date}-{time}.flv").string()},
      errFile, site());

  // Until the late room records and the ending room has ended, then a little more.
  WaitForLines(errFile, {"wlater recording", "wends ended (the room went offline); watching"},
               seconds(2));
  EXPECT_EQ(watch.Stop(), 0);

  const std::string err = support::ReadWholeFile(errFile);
  for (const char* line :
       {"wlive watching", "wlive recording", "wlater watching", "wlater recording",
        "wends recording", "wends ended (the room went offline); watching", "wlive stopped"}) {
    EXPECT_NE(err.find(line), std::string::npos) << line << " in:\n" << err;
  }
  // One finished file per live stretch, in the room's folder, that a prober reads.
  for (const char* room : {"wlive", "wlater", "wends"}) {
    SCOPED_TRACE(room);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_ / room))
      files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".flv") << files[0];
    const support::Probe probe = support::ProbeFile(files[0]);
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(probe.format, "flv");
  }
}

// A room without the quality asked for is recorded on its first, and the state says so; each
// finished part goes to the user's program, its path (a space and Chinese characters in it) one
// argument, and a line says how the program ended with what it wrote on stderr.
TEST_F(Watch, ARoomWithoutTheQualityRecordsItsFirstAndEachPartGoesToTheUsersProgram) {
  demo::RoomScript ends;
  ends.offlineAfter = seconds(4);
  site().ScriptRoom("whook", ends);
  const fs::path folder = dir_ / "录像 目录";
  const fs::path script = dir_ / "upload.sh";
  const fs::path log = dir_ / "uploaded";
  std::ofstream(script)
      << "#!/bin/sh\n[ \"$1\" = 'to remote' ] || exit 9\nprintf '%s\\n' \"$2\" >> '" << log.string()
      << "'\necho \"sent $#\" >&2\n";
  fs::permissions(script, fs::perms::owner_all);

  const fs::path errFile = dir_ / "stderr";
  RunningWatch watch(
      {"whook", "--quality", "nope", "--segment-time", "1", "--on-part-done",
       "'" + script.string() + "' 'to remote'", "-o", (folder / "{room} {part}.flv").string()},
      errFile, site());
  WaitForLines(errFile, {"whook ended (the room went offline); watching"}, milliseconds(500));
  EXPECT_EQ(watch.Stop(), 0);

  const std::string err = support::ReadWholeFile(errFile);
  EXPECT_NE(err.find(" whook recording " + (folder / "whook 001.flv").string() +
                     " (画质 nope 不存在，录制 "),
            std::string::npos)
      << err;
  std::vector<std::string> parts;
  for (const auto& entry : fs::directory_iterator(folder))
    parts.push_back(entry.path().string());
  std::sort(parts.begin(), parts.end());
  ASSERT_GE(parts.size(), 2u);
  std::string expected;
  for (const std::string& part : parts) {
    expected += part + "\n";
    EXPECT_NE(
        err.find("on-part-done: " + script.string() + " exited with 0 (" + part + "): sent 2\n"),
        std::string::npos)
        << part << " in:\n"
        << err;
  }
  EXPECT_EQ(support::ReadWholeFile(log), expected) << "each part once, in order, one argument";
}

}  // namespace
}  // namespace quillane
