// watch: the saved list changed and shown, what the command line refuses, and the real program
// watching three rooms of the demo site (live, going live, going offline) until SIGTERM.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/RunCli.h"
#include "cli/WatchCommand.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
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
  std::vector<std::string> args = {QUILLANE_CLI_PROGRAM,
                                   "--site",
                                   site().Origin(),
                                   "--ca-file",
                                   site().CaFile(),
                                   "watch",
                                   "wlive",
                                   "wlater",
                                   "wends",
                                   "-o",
                                   (dir_ / "{room}" / "{room}-{date}-{time}.flv").string()};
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
  ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Until the late room records and the ending room has ended, then a little more.
  const auto deadline = std::chrono::steady_clock::now() + seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string err = support::ReadWholeFile(errFile);
    if (err.find("wlater recording") != std::string::npos &&
        err.find("wends ended (the room went offline); watching") != std::string::npos)
      break;
    std::this_thread::sleep_for(milliseconds(100));
  }
  std::this_thread::sleep_for(seconds(2));
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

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

}  // namespace
}  // namespace quillane
