// watch: the saved list changed and shown, what the command line refuses, and the real program
// watching three rooms of the demo site (live, going live, going offline) until SIGTERM.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/RunCli.h"
#include "cli/WatchCommand.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"

extern char** environ;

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
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = config ? std::optional<std::string>(config) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  }
  void TearDown() override {
    if (savedConfig_) {
      setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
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
  std::optional<std::string> savedConfig_;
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

// Starts the real program's watch with `args` after "watch", its stderr into `errFile`, the
// interval shortened through the test-only setting.
pid_t SpawnWatch(const std::vector<std::string>& watchArgs, const fs::path& errFile,
                 demo::DemoSite& site) {
  std::vector<std::string> args = {QUILLANE_CLI_PROGRAM, "--site",      site.Origin(),
                                   "--ca-file",          site.CaFile(), "watch"};
  args.insert(args.end(), watchArgs.begin(), watchArgs.end());
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    environment.emplace_back(*variable);
  environment.push_back(std::string(kWatchIntervalForTests) + "=500");
  std::vector<char*> envp;
  for (std::string& variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0);
  return spawned == 0 ? child : -1;
}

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

// Ends the program as SIGTERM does; its exit status, -1 when it did not exit by itself.
int Terminate(pid_t child) {
  if (child <= 0 || kill(child, SIGTERM) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The real program on three rooms: one live, one that goes live, one that goes offline; the
// interval shortened through the test-only setting. SIGTERM ends it: every recording finished.
TEST_F(Watch, RecordsEachLiveStretchUntilStopped) {
  demo::RoomScript later;
  later.liveAfter = seconds(3);
  site().ScriptRoom("wlater", later);
  demo::RoomScript ends;
  ends.offlineAfter = seconds(3);
  site().ScriptRoom("wends", ends);
  site().ScriptRoom("wlive", demo::RoomScript{});

  const fs::path errFile = dir_ / "stderr";
  const pid_t child = SpawnWatch(
      {"wlive", "wlater", "wends", "-o", (dir_ / "{room}" / "{room}-{date}-{time}.flv").string()},
      errFile, site());
  ASSERT_GT(child, 0);

  // Until the late room records and the ending room has ended, then a little more.
  WaitForLines(errFile, {"wlater recording", "wends ended (the room went offline); watching"},
               seconds(2));
  EXPECT_EQ(Terminate(child), 0);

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
  const pid_t child = SpawnWatch(
      {"whook", "--quality", "nope", "--segment-time", "1", "--on-part-done",
       "'" + script.string() + "' 'to remote'", "-o", (folder / "{room} {part}.flv").string()},
      errFile, site());
  ASSERT_GT(child, 0);
  WaitForLines(errFile, {"whook ended (the room went offline); watching"}, milliseconds(500));
  EXPECT_EQ(Terminate(child), 0);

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
