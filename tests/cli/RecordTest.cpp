// record against the local site, which streams a real FLV clip at its real rate: the file a real
// prober reads, the duration of the stream's own time, the end of the stream, a cut in the
// middle, Ctrl+C, an existing file, a refused address. And --play with a real player.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "DemoClip.h"
#include "FlvTags.h"
#include "cli/RunCli.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "support/ProgramRun.h"
#include "support/ServedPages.h"
#include "support/TestFiles.h"

extern char** environ;

namespace quillane {
namespace {

namespace fs = std::filesystem;

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

using support::Probe;
using support::ProbeFile;

// The audio and video tags of a whole FLV file, per kind, each as its timestamp and its bytes
// after the header: what a recording keeps of a stream (its metadata is the file's own).
std::map<int, std::vector<std::pair<std::uint32_t, std::string>>> MediaTags(
    std::string_view bytes) {
  std::map<int, std::vector<std::pair<std::uint32_t, std::string>>> tracks;
  const auto file = demo::ReadFlv(bytes);
  EXPECT_TRUE(file.has_value()) << "a whole FLV file";
  if (!file) return tracks;
  for (const demo::FlvTag& tag : file->tags) {
    if (tag.type == 8 || tag.type == 9)
      tracks[tag.type].emplace_back(tag.timestamp, std::string(tag.bytes.substr(11)));
  }
  return tracks;
}

// A room page whose one quality's address is `address`.
std::string RoomPageFor(const std::string& address) {
  const std::size_t slash = address.rfind('/');
  const std::size_t dot = address.rfind('.');
  return "<script>var hyPlayerConfig = {\"stream\":{\"data\":[{\"gameStreamInfoList\":[{"
         "\"sCdnType\":\"AL\",\"sFlvUrl\":\"" +
         address.substr(0, slash) + "\",\"sStreamName\":\"" +
         address.substr(slash + 1, dot - slash - 1) + "\",\"sFlvUrlSuffix\":\"" +
         address.substr(dot + 1) +
         "\",\"sFlvAntiCode\":\"k=1\"}]}],\"vMultiStreamInfo\":[{\"sDisplayName\":\"q\"}]}};"
         "</script>";
}

// How the real program is started.
struct StartAs {
  int stderrFd = -1;           // its stderr; this process's own when -1
  bool hangUpIgnored = false;  // started as nohup starts a program
};

class Record : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    dir_ = support::TestFolder("record_test_");
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    LocalSiteTest::TearDown();
  }

  CliRun Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--site", site().Origin(), "--ca-file", site().CaFile()});
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
  }

  // Starts the real program with the site's options and `args`; its process id. Its stop
  // signals and SIGPIPE are at their defaults, as a shell starts it, however this test was
  // started, unless told otherwise.
  pid_t Start(std::vector<std::string> args, StartAs as = {}) {
    args.insert(args.begin(),
                {QUILLANE_CLI_PROGRAM, "--site", site().Origin(), "--ca-file", site().CaFile()});
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (as.stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, as.stderrFd, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);  // which this process ignores, for its own servers' sake
    if (!as.hangUpIgnored) sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // An ignored signal stays ignored across the start: what nohup relies on.
    struct sigaction ignore = {};
    struct sigaction before = {};
    ignore.sa_handler = SIG_IGN;
    if (as.hangUpIgnored) sigaction(SIGHUP, &ignore, &before);
    pid_t child = -1;
    const int error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    if (as.hangUpIgnored) sigaction(SIGHUP, &before, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
  }

  // Waits until `part` holds more than `bytes`, for at most 30 s.
  static void WaitForBytes(const fs::path& part, std::uintmax_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::error_code error;
    while (std::chrono::steady_clock::now() < deadline &&
           !(fs::exists(part, error) && fs::file_size(part, error) > bytes)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Sends `signal` to the recording `child` and waits for it: it must end by itself, with 0.
  static void StopAndExpectCleanEnd(pid_t child, int signal) {
    ASSERT_EQ(kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  // The clip's header and its first `count` tags, with a room page at /<name> that lists a
  // route serving them: whole, or cut by a reset after `cutAfter` bytes of the next tag.
  void ServeClipStart(const std::string& name, std::size_t count, bool cut) {
    const auto clip = demo::ReadFlv(demo::DemoClip());
    ASSERT_TRUE(clip.has_value());
    ASSERT_GT(clip->tags.size(), count);
    std::string body(clip->header);
    for (std::size_t i = 0; i < count; ++i)
      body.append(clip->tags[i].bytes);
    whole_ = body;
    if (cut) body.append(clip->tags[count].bytes.substr(0, 20));
    site().Route("", "/media/" + name + ".flv", [body, cut](const demo::DemoRequest&) {
      demo::DemoResponse response;
      response.headerLines = {"Content-Type: video/x-flv"};
      response.body = body;
      if (cut) {
        response.contentLength = body.size() + 100'000;
        response.piece = [](std::size_t) -> std::optional<std::string> { return std::nullopt; };
        response.resetAfterBody = true;
      }
      return response;
    });
    support::ServePage("/" + name, RoomPageFor(site().Origin() + "/media/" + name + ".flv"));
  }

  fs::path dir_;
  std::string whole_;  // what ServeClipStart serves whole
};

TEST_F(Record, ADurationOfTheStreamsOwnTimeGivesAFileAProberReads) {
  const fs::path file = dir_ / "three.flv";
  const CliRun run = Cli({"record", "100100", "-o", file.string(), "--duration", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("quillane-cli: recorded ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one progress line at the end";
  EXPECT_FALSE(fs::exists(dir_ / "three.flv.part"));
  const Probe probe = ProbeFile(file);
  ASSERT_TRUE(probe.ran) << "ffprobe is installed by scripts/install-deps.sh";
  EXPECT_EQ(probe.format, "flv");
  EXPECT_NE(std::find(probe.streams.begin(), probe.streams.end(), "video"), probe.streams.end());
  EXPECT_NEAR(probe.duration, 3.0, 1.0);
}

TEST_F(Record, TheStreamsEndEndsTheRecordingWithItsWholeTags) {
  ServeClipStart("short", 60, false);
  const fs::path file = dir_ / "short.flv";
  const CliRun run = Cli({"record", "short", "-o", file.string(), "--no-retry"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(MediaTags(support::ReadWholeFile(file)), MediaTags(whole_));
}

TEST_F(Record, ACutInTheMiddleKeepsTheWholeTagsAndSaysWhy) {
  ServeClipStart("cut", 60, true);
  const fs::path file = dir_ / "cut.flv";
  const CliRun run = Cli({"record", "cut", "-o", file.string(), "--no-retry"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("quillane-cli: download failed: "), std::string::npos) << run.err;
  EXPECT_EQ(MediaTags(support::ReadWholeFile(file)), MediaTags(whole_))
      << "the tag cut short is not written";
  const Probe probe = ProbeFile(file);
  EXPECT_TRUE(probe.ran);
  EXPECT_EQ(probe.format, "flv");
}

TEST_F(Record, NothingArrivedNoFile) {
  const fs::path file = dir_ / "refused.flv";
  support::ServePage("/refused", RoomPageFor(support::RefusingOrigin() + "/src/x.flv"));
  const CliRun run = Cli({"record", "refused", "-o", file.string(), "--no-retry"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err.rfind("quillane-cli: download failed: ", 0), 0u) << run.err;
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(dir_ / "refused.flv.part"));

  // A page that is no stream at all.
  support::ServePage("/page", RoomPageFor(site().Origin() + "/page.html"));
  site().Route("", "/page.html", [](const demo::DemoRequest&) {
    return demo::HtmlResponse(200, "<html>no stream here</html>");
  });
  const CliRun page = Cli({"record", "page", "-o", file.string(), "--no-retry"});
  EXPECT_EQ(page.status, 4);
  EXPECT_EQ(page.err.rfind("quillane-cli: the stream is not FLV (", 0), 0u) << page.err;
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(Record, AnExistingFileIsKeptWithoutForce) {
  ServeClipStart("short", 30, false);
  const fs::path file = dir_ / "kept.flv";
  std::ofstream(file) << "mine";
  const CliRun run = Cli({"record", "short", "-o", file.string(), "--no-retry"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(support::ReadWholeFile(file), "mine");
  EXPECT_TRUE(fs::exists(dir_ / "kept (2).flv")) << "the next free name";
  const CliRun again = Cli({"record", "short", "-o", file.string(), "--no-retry"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(fs::exists(dir_ / "kept (3).flv"));
  const CliRun forced = Cli({"record", "short", "-o", file.string(), "--force", "--no-retry"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(support::ReadWholeFile(file), support::ReadWholeFile(dir_ / "kept (2).flv"))
      << "replaced by the recording";
  EXPECT_FALSE(fs::exists(dir_ / "kept (4).flv"));
}

// The real program, stopped in the middle of a stream by Ctrl+C (SIGINT), a service manager
// (SIGTERM) or a closing terminal (SIGHUP): each ends the recording cleanly.
TEST_F(Record, AStopSignalEndsTheRecordingCleanly) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path file = dir_ / ("stopped-" + std::to_string(signal) + ".flv");
    pid_t child = Start({"record", "100100", "-o", file.string()});
    ASSERT_GT(child, 0);
    // Once some seconds of the stream are in the file, the stop comes.
    const fs::path part = file.string() + ".part";
    WaitForBytes(part, 60'000);
    ASSERT_NO_FATAL_FAILURE(StopAndExpectCleanEnd(child, signal));
    EXPECT_FALSE(fs::exists(part));
    const Probe probe = ProbeFile(file);
    ASSERT_TRUE(probe.ran);
    EXPECT_EQ(probe.format, "flv");
    EXPECT_GT(probe.duration, 0.5);
  }
}

// Started by nohup, the recording lives on past the terminal: a hang-up changes nothing, and
// SIGTERM still ends it cleanly.
TEST_F(Record, AHangUpIgnoredFromTheStartStaysIgnored) {
  const fs::path file = dir_ / "nohup.flv";
  StartAs as;
  as.hangUpIgnored = true;
  const pid_t child = Start({"record", "100100", "-o", file.string()}, as);
  ASSERT_GT(child, 0);
  const fs::path part = file.string() + ".part";
  WaitForBytes(part, 20'000);
  ASSERT_EQ(kill(child, SIGHUP), 0);
  const std::uintmax_t atHangUp = fs::file_size(part);
  WaitForBytes(part, atHangUp + 20'000);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "still recording after the hang-up";
  EXPECT_TRUE(fs::exists(part));
  ASSERT_NO_FATAL_FAILURE(StopAndExpectCleanEnd(child, SIGTERM));
  EXPECT_GT(fs::file_size(file), atHangUp);
}

// A reader of stderr that has gone (`2>&1 | tee log`, ended by the same Ctrl+C) fails the lines
// written there, and the recording goes on and ends cleanly all the same.
TEST_F(Record, AStderrWhoseReaderHasGoneEndsNothing) {
  demo::RoomScript script;
  script.resetEvery = std::chrono::milliseconds(1000);
  site().ScriptRoom("gonereader", script);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);  // nobody reads: the first line written there meets a broken pipe
  const fs::path file = dir_ / "gonereader.flv";
  StartAs as;
  as.stderrFd = ends[1];
  const pid_t child = Start({"record", "gonereader", "-o", file.string()}, as);
  close(ends[1]);
  ASSERT_GT(child, 0);
  const fs::path part = file.string() + ".part";
  // About three seconds of the stream: past the first resets, whose lines met the broken pipe.
  WaitForBytes(part, 100'000);
  ASSERT_NO_FATAL_FAILURE(StopAndExpectCleanEnd(child, SIGTERM));
  EXPECT_FALSE(fs::exists(part));
  const Probe probe = ProbeFile(file);
  ASSERT_TRUE(probe.ran);
  EXPECT_GT(probe.duration, 2.0);
}

// A disk that refuses a write (here the process's file size limit): exit 2 naming the file and
// the system's reason; what was written is kept under the name and plays.
TEST_F(Record, ARefusedWriteKeepsWhatWasWritten) {
  const fs::path file = dir_ / "full.flv";
  const support::ProgramRun run = support::RunFromPath(
      {"prlimit", "--fsize=200000", "--", QUILLANE_CLI_PROGRAM, "--site", site().Origin(),
       "--ca-file", site().CaFile(), "record", "100100", "-o", file.string()});
  ASSERT_TRUE(run.started) << run.failure;
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_FALSE(fs::exists(file.string() + ".part"));
  ASSERT_TRUE(fs::exists(file));
  EXPECT_LE(fs::file_size(file), 200'000u);
  const Probe probe = ProbeFile(file);
  ASSERT_TRUE(probe.ran);
  EXPECT_EQ(probe.format, "flv");
}

// A room whose stream is reset on every connection and that goes offline after two more
// lookups: one file, a line per reconnection, and the end of the broadcast is no failure.
TEST_F(Record, AStreamThatBreaksGoesOnUntilTheRoomGoesOffline) {
  ServeClipStart("flaky", 40, true);
  int pages = 0;
  site().Route("", "/flaky", [this, &pages](const demo::DemoRequest&) {
    return demo::HtmlResponse(200, ++pages <= 3 ? RoomPageFor(site().Origin() + "/media/flaky.flv")
                                                : "<script>{\"state\":\"OFF\"}</script>");
  });
  const fs::path file = dir_ / "flaky.flv";
  const CliRun run = Cli({"record", "flaky", "-o", file.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  std::size_t lines = 0;
  for (std::size_t at = run.err.find(" reconnected after a gap of "); at != std::string::npos;
       at = run.err.find(" reconnected after a gap of ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << run.err;
  EXPECT_NE(run.err.find("quillane-cli: the room went offline\n"), std::string::npos) << run.err;
  const Probe probe = ProbeFile(file);
  ASSERT_TRUE(probe.ran);
  EXPECT_EQ(probe.format, "flv");
}

// The retry time is a limit, not a hint: the last wait is cut to what is left of it.
TEST_F(Record, TheRetryTimeEndsAStreamThatKeepsFailing) {
  support::ServePage("/gone", RoomPageFor(site().Origin() + "/media/gone.flv"));
  const fs::path file = dir_ / "gone.flv";
  const auto started = std::chrono::steady_clock::now();
  const CliRun run = Cli({"record", "gone", "-o", file.string(), "--retry-for", "4"});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, std::chrono::seconds(5)) << "waits of 1, 2, then what is left of 4 s";
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("quillane-cli: download failed: HTTP 404 ("), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(file.string() + ".part"));
  int streamRequests = 0;
  for (const auto& request : site().Requests())
    streamRequests += request.Path() == "/media/gone.flv";
  EXPECT_GE(streamRequests, 4) << "it tried again after 1 and 2 seconds, and at the end";
}

TEST_F(Record, PlayHandsTheDemoStreamToARealPlayer) {
  CliContext context;
  if (const char* path = std::getenv("PATH")) context.path = path;
  std::ostringstream out, err;
  const int status =
      RunCli({"--site", site().Origin(), "--ca-file", site().CaFile(), "room", "100100", "--play",
              "--player", "mpv --no-config --vo=null --ao=null --frames=20"},
             context, out, err);
  EXPECT_EQ(status, 0) << err.str() << " (mpv is installed by scripts/install-deps.sh)";
  bool streamed = false;
  for (const auto& request : site().Requests())
    streamed = streamed || request.Path().rfind("/src/", 0) == 0;
  EXPECT_TRUE(streamed) << "the player read the stream from the site";
}

}  // namespace
}  // namespace quillane
