// The Windows console front end (quillane-cli.exe, cross-built) under Wine against this build's
// local site: the lines and JSON in UTF-8, the exit statuses, and a recording into a file with a
// Chinese name that a prober reads. Wine's Schannel checks nothing without a CA file (Windows
// uses its own store), so every run names one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "CertificateAuthority.h"
#include "DemoClip.h"
#include "DemoSite.h"
#include "DirectoryPages.h"
#include "FlvTags.h"
#include "PlayerConfig.h"
#include "SiteContent.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "support/ProgramRun.h"
#include "support/ServedPages.h"
#include "support/ServedPort.h"
#include "support/TestFiles.h"
#include "text/TextBetween.h"

extern char** environ;

namespace quillane {
namespace {

namespace fs = std::filesystem;

struct WineRun {
  int status = -1;  // -1 when wine did not start or did not end by itself
  std::string out;
  std::string err;
};

// Runs `wine quillane-cli.exe ARGS...`, stdout on a pipe and stderr into a file.
WineRun RunWineCli(const std::vector<std::string>& args, const fs::path& errFile) {
  WineRun run;
  int ends[2];
  if (pipe(ends) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> words = {"wine", QUILLANE_WINDOWS_CLI};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, "wine", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (error == 0) {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
      run.out.append(buffer, static_cast<std::size_t>(got));
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  close(ends[0]);
  run.err = support::ReadWholeFile(errFile);
  return run;
}

// What ffprobe says of a file: its format and duration in seconds.
using support::Probe;
using support::ProbeFile;

class WineCli : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    // The run's own prefix (made by the test windows_wine_prefix), and nothing of Wine's own
    // on stderr.
    setenv("WINEPREFIX", QUILLANE_WINE_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    // Wine hands names and arguments to Windows by the locale's character set: a Chinese one
    // needs UTF-8, which a fresh system does not set.
    setenv("LC_ALL", "C.UTF-8", 1);
    dir_ = support::TestFolder("wine_cli_");
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    LocalSiteTest::TearDown();
  }

  // quillane-cli.exe --site ORIGIN --ca-file PEM ARGS...
  WineRun Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--site", site().Origin(), "--ca-file", site().CaFile()});
    return RunWineCli(args, dir_ / "stderr.txt");
  }

  static std::string Base(const char* room) {
    return demo::ExpectedAlAddress(*demo::FindRoom(room), support::LocalSite().Origin());
  }

  fs::path dir_;
};

TEST_F(WineCli, TheRoomsRowsAreUtf8LinesOfQualityTabAddress) {
  const WineRun run = Cli({"room", "100100"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string base = Base("100100");
  EXPECT_EQ(run.out,
            "蓝光4M\t" + base + "\n超清\t" + base + "&ratio=2000\n流畅\t" + base + "&ratio=500\n")
      << "UTF-8 bytes and bare line feeds on a pipe";
}

TEST_F(WineCli, JsonCategoriesAndLive) {
  const WineRun room = Cli({"--json", "room", "100100"});
  EXPECT_EQ(room.status, 0);
  EXPECT_EQ(room.out.rfind("{\"room\": \"100100\", \"streams\": [{\"quality\": \"蓝光4M\", ", 0),
            0u)
      << room.out;

  const WineRun categories = Cli({"categories"});
  EXPECT_EQ(categories.status, 0) << categories.err;
  std::string expected;
  for (const auto& category : demo::DemoCategories()) {
    if (category.form != demo::EntryForm::Listed) continue;
    expected += category.gid + "\t" + category.name + "\n";
  }
  expected.replace(expected.find("K-POP 한류 🎵"), std::string("K-POP 한류 🎵").size(), "K-POP ?? ?");
  EXPECT_EQ(categories.out, expected);

  const WineRun live = Cli({"live", "6"});
  EXPECT_EQ(live.status, 0) << live.err;
  std::string rooms = "page 1/1\n";
  for (const char* number : {"806000", "806001", "806002"}) {
    const auto listed = demo::ListedRoom(number);
    ASSERT_TRUE(listed.has_value());
    rooms += listed->streamer + "\t" + listed->title + "\t" + std::to_string(listed->viewers) +
             "\t" + number + "\n";
  }
  EXPECT_EQ(live.out, rooms);

  const WineRun livePage = Cli({"--json", "live", "1", "3"});
  EXPECT_EQ(livePage.status, 0);
  EXPECT_EQ(livePage.out.rfind("{\"page\": 3, \"totalPages\": 3, \"rooms\": [{\"nick\": ", 0), 0u)
      << livePage.out;
}

TEST_F(WineCli, ExitStatusesTellWhatHappened) {
  site().Route("", "/gone", [](const demo::DemoRequest&) {
    return demo::HtmlResponse(404, "<html>no such room</html>");
  });
  const std::string other = (dir_ / "other-ca.pem").string();
  std::ofstream(other) << demo::CertificateAuthority().Pem();
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string errStart;
    std::string out;
  };
  const std::string ours = site().Origin();
  const std::vector<Case> cases = {
      {"usage", {"rooms"}, 2, "quillane-cli: ", ""},
      {"replaying room", {"room", "200200"}, 1, "信息：房间当前处于重播状态，不能解析流数据\n", ""},
      {"offline room as JSON",
       {"--json", "room", "300300"},
       1,
       "",
       "{\"message\": \"房间当前未开播\"}\n"},
      {"not found",
       {"--json", "room", "gone"},
       3,
       "",
       "{\"error\": {\"kind\": \"http-status\", \"reason\": \"HTTP 404\", \"address\": \"" + ours +
           "/gone\"}}\n"},
      {"refused",
       {"--site", support::RefusingOrigin(), "room", "1"},
       3,
       "quillane-cli: download failed: ",
       ""},
      {"another authority",
       {"--ca-file", other, "room", "100100"},
       3,
       "quillane-cli: download failed: ",
       ""},
      {"no configuration",
       {"room", "400400"},
       4,
       "quillane-cli: no player configuration in the room page\n",
       ""},
      {"no such quality", {"room", "100100", "--quality", "原画"}, 5, "quillane-cli: ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WineRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(run.err.starts_with(c.errStart)) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
  const WineRun version = Cli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("quillane-cli ")) << version.out;
}

TEST_F(WineCli, RecordsTheStreamIntoAFileWithAChineseNameThatAProberReads) {
  const fs::path file = dir_ / "直播 录像.flv";
  const WineRun run = Cli({"record", "100100", "-o", file.string(), "--duration", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("quillane-cli: recorded "), std::string::npos) << run.err;
  ASSERT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(file.string() + ".part"));
  const Probe probe = ProbeFile(file);
  EXPECT_EQ(probe.format, "flv");
  EXPECT_GT(probe.duration, 1.5);
  EXPECT_LT(probe.duration, 3.0);
}

// Each part made into MP4 by the Windows build's own FFmpeg, under a Chinese name, the FLV gone.
TEST_F(WineCli, Mp4PartsAreMadeThatAProberReads) {
  const fs::path file = dir_ / "直播.flv";
  const WineRun run = Cli(
      {"record", "100100", "-o", file.string(), "--duration", "3", "--segment-time", "1", "--mp4"});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* part : {"直播-001.mp4", "直播-002.mp4"}) {
    SCOPED_TRACE(part);
    ASSERT_TRUE(fs::exists(dir_ / part)) << run.err;
    EXPECT_FALSE(fs::exists((dir_ / part).replace_extension(".flv")));
    const Probe probe = ProbeFile(dir_ / part);
    EXPECT_NE(probe.format.find("mp4"), std::string::npos) << probe.format;
    EXPECT_EQ(probe.streams.size(), 2u);
    EXPECT_GT(probe.duration, 0.5);
  }
  EXPECT_NE(run.err.find("MP4 made: "), std::string::npos) << run.err;
}

// serve in a Windows console: a room added through the API is recorded, its finished part
// downloads from the page, and Ctrl+C (SIGINT, which Wine hands to the console's handler) ends
// it with every file finished.
TEST_F(WineCli, ServeRecordsARoomAddedThroughTheApi) {
  const fs::path errFile = dir_ / "serve.txt";
  std::vector<std::string> words = {"wine",
                                    QUILLANE_WINDOWS_CLI,
                                    "--site",
                                    site().Origin(),
                                    "--ca-file",
                                    site().CaFile(),
                                    "serve",
                                    "--listen",
                                    "127.0.0.1:0",
                                    "-o",
                                    (dir_ / "{room}-{time}.flv").string(),
                                    "--segment-time",
                                    "2"};
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawnp(&pid, "wine", &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int port = 0;
  for (int i = 0; i < 300 && port == 0; ++i) {
    port = support::ServedPort(support::ReadWholeFile(errFile));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(port, 0) << support::ReadWholeFile(errFile);
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(std::chrono::seconds(10));
  auto added = client.Post("/api/rooms", "{\"room\": \"100100\"}", "application/json");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->status, 201) << added->body;
  std::string files;
  std::string url;
  for (int i = 0; i < 150 && url.empty(); ++i) {
    if (auto response = client.Get("/api/rooms/100100/files")) files = response->body;
    url = TextBetween(files, "\"url\":\"", "\"");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(url.starts_with("/files/")) << files << support::ReadWholeFile(errFile);
  auto file = client.Get(url.c_str());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  std::ofstream(dir_ / "downloaded.flv", std::ios::binary) << file->body;
  EXPECT_EQ(ProbeFile(dir_ / "downloaded.flv").format, "flv");
  // The list in the prefix is left as it was.
  EXPECT_EQ(client.Delete("/api/rooms/100100")->status, 204);

  kill(pid, SIGINT);
  int status = -1;
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    status = -1;
  }
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "serve did not end on Ctrl+C\n" << support::ReadWholeFile(errFile);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

// A finite stream of the clip's first tags at /<name>, and a room page of that name listing it.
class WineCliOwnStream : public WineCli {
 protected:
  void ServeShortStream(const std::string& name) {
    const auto clip = demo::ReadFlv(demo::DemoClip());
    ASSERT_TRUE(clip.has_value());
    std::string body(clip->header);
    for (std::size_t i = 0; i < 60 && i < clip->tags.size(); ++i)
      body.append(clip->tags[i].bytes);
    served_ = body;
    site().Route("", "/media/" + name + ".flv", [body](const demo::DemoRequest&) {
      demo::DemoResponse response;
      response.headerLines = {"Content-Type: video/x-flv"};
      response.body = body;
      return response;
    });
    support::ServePage(
        "/" + name,
        "<script>var hyPlayerConfig = {\"stream\":{\"data\":[{\"gameStreamInfoList\":[{"
        "\"sCdnType\":\"AL\",\"sFlvUrl\":\"" +
            site().Origin() + "/media\",\"sStreamName\":\"" + name +
            "\",\"sFlvUrlSuffix\":\"flv\",\"sFlvAntiCode\":\"k=1\"}]}],"
            "\"vMultiStreamInfo\":[{\"sDisplayName\":\"q\"}]}};</script>");
  }

  // The audio and video tags of an FLV file: their timestamps and data, the frames in order after
  // the decoder configurations (a file writes those in an order of its own).
  static std::vector<std::pair<std::uint32_t, std::string>> MediaTags(const std::string& bytes) {
    std::vector<std::pair<std::uint32_t, std::string>> configurations;
    std::vector<std::pair<std::uint32_t, std::string>> frames;
    const auto file = demo::ReadFlv(bytes);
    EXPECT_TRUE(file.has_value()) << "a whole FLV file";
    if (!file) return frames;
    for (const demo::FlvTag& tag : file->tags) {
      if (tag.type != 8 && tag.type != 9) continue;
      std::pair<std::uint32_t, std::string> media(tag.timestamp, std::string(tag.bytes.substr(11)));
      // AAC's and AVC's configuration: the packet type byte after the codec byte is 0.
      const bool configuration = media.second.size() > 1 && media.second[1] == '\0';
      (configuration ? configurations : frames).push_back(std::move(media));
    }
    std::sort(configurations.begin(), configurations.end());
    configurations.insert(configurations.end(), frames.begin(), frames.end());
    return configurations;
  }

  std::string served_;
};

// The stream ends, and so does the recording (no reconnecting): every tag is in the file.
TEST_F(WineCliOwnStream, ARecordingEndsWithTheStream) {
  ServeShortStream("short");
  const fs::path file = dir_ / "short.flv";
  const WineRun run = Cli({"record", "short", "-o", file.string(), "--no-retry"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(MediaTags(support::ReadWholeFile(file)), MediaTags(served_));
}

// An existing file is kept (the recording takes the next free name) unless --force replaces it,
// which on Windows is a rename over an existing file.
TEST_F(WineCliOwnStream, AnExistingFileIsKeptWithoutForceAndReplacedWithIt) {
  ServeShortStream("short");
  const fs::path file = dir_ / "节目.flv";
  std::ofstream(file) << "an earlier recording";
  const WineRun kept = Cli({"record", "short", "-o", file.string(), "--no-retry"});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(support::ReadWholeFile(file), "an earlier recording");
  EXPECT_TRUE(fs::exists(dir_ / "节目 (2).flv")) << "the next free name";
  const WineRun forced = Cli({"record", "short", "-o", file.string(), "--force", "--no-retry"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(MediaTags(support::ReadWholeFile(file)), MediaTags(served_))
      << "replaced by the recording";
  EXPECT_FALSE(fs::exists(dir_ / "节目 (3).flv"));
}

}  // namespace
}  // namespace quillane
