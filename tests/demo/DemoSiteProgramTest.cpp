// The program quillane-demo-site as the run command uses it: it announces its origin, writes
// its certificate where asked, serves, and ends cleanly on SIGTERM and SIGINT.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "http/InetFetch.h"
#include "support/ClosedPort.h"

// Passed to posix_spawn so the site program inherits this process's environment.
extern char** environ;

namespace quillane {
namespace {

// The program running with the given arguments, its standard output read through a pipe.
class RunningSite {
 public:
  // The pipe's ends are close-on-exec, so the child keeps only the write end that dup2 copies onto
  // its stdout. The parent closes its own write end, so a read sees end of file once the child
  // exits. If spawning fails, pid_ stays -1.
  explicit RunningSite(std::vector<std::string> arguments) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    output_ = pipeFds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // The program path goes first, as argv[0].
    arguments.insert(arguments.begin(), QUILLANE_DEMO_SITE_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, QUILLANE_DEMO_SITE_PROGRAM, &actions, nullptr, argv.data(), environ) !=
        0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
  }
  // Wait sets pid_ to -1, so only a child that was never waited for is killed with SIGKILL and
  // then reaped here.
  ~RunningSite() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
  }

  // The first line of output (without its line feed); empty if none came within 20 s.
  std::string FirstLine() {
    std::string line;
    char c;
    while (line.size() < 4096) {
      pollfd entry{output_, POLLIN, 0};
      // Reads one byte at a time, so nothing after the first line is taken from the pipe. Each
      // byte may wait up to 20 s, and the line is capped at 4096 bytes.
      if (::poll(&entry, 1, 20'000) <= 0 || ::read(output_, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }

  // Sends the signal and returns the exit status, or -1 if it did not exit normally.
  int StopWith(int signal) {
    ::kill(pid_, signal);
    return Wait();
  }

  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child ended by a signal gives -1, so a 0 from StopWith means the program caught the signal
    // and exited on its own.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
};

// Each argument list must make the program exit with status 2.
TEST(DemoSiteProgram, WrongArgumentsAreRefused) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--port"},
                                                    {"--port", "70000"},
                                                    {"--port", "1x"},
                                                    {"--what"},
                                                    {"--room"},
                                                    {"--room", "700100:jump=1"},
                                                    {"--room", "700100:reset-every=x"},
                                                    {"--room", "1-5000"},
                                                    {"--room", "700100:early-video-every=1"},
                                                    {"--room", "700100:audio-gap=5"}}) {
    SCOPED_TRACE(arguments.front());
    RunningSite site(arguments);
    EXPECT_EQ(site.Wait(), 2);
  }
}

TEST(DemoSiteProgram, TakenPortIsAnError) {
  // A bound port cannot be bound again.
  const support::ClosedPort taken;
  RunningSite site({"--port", std::to_string(taken.Port())});
  // Status 1 for a port it cannot bind, unlike the 2 given for arguments it rejects.
  EXPECT_EQ(site.Wait(), 1);
}

TEST(DemoSiteProgram, AnnouncesServesAndStopsCleanly) {
  // The process id in the file name keeps concurrent test runs from sharing one certificate file.
  const std::string caOut = (std::filesystem::temp_directory_path() /
                             ("quillane-ca-" + std::to_string(::getpid()) + ".pem"))
                                .string();
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    RunningSite site({"--ca-out", caOut});
    const std::string line = site.FirstLine();
    ASSERT_EQ(line.rfind("ORIGIN https://127.0.0.1:", 0), 0u) << line;
    // Drops the 7 characters of "ORIGIN " and keeps the https origin.
    const std::string origin = line.substr(7);
    ConnectionSettings settings;
    settings.caFile = caOut;
    // The site is reached over TLS, trusting only the certificate it wrote to caOut.
    const InetResult page = InetFetch(origin + "/300300", settings);
    EXPECT_TRUE(page.completed);
    EXPECT_NE(page.body.find("\"state\":\"OFF\""), std::string::npos);
    EXPECT_EQ(site.StopWith(signal), 0);
  }
  std::filesystem::remove(caOut);
}

TEST(DemoSiteProgram, RoomsScriptedOnTheCommandLineFollowTheirScript) {
  const std::string caOut = (std::filesystem::temp_directory_path() /
                             ("quillane-ca-rooms-" + std::to_string(::getpid()) + ".pem"))
                                .string();
  // The range option scripts every room from 700100 to 700102; 700200 gets a schedule that starts
  // with replay.
  RunningSite site({"--ca-out", caOut, "--room", "700100-700102:live-after=600,reset-every=10",
                    "--room", "700200:schedule=replay:600/on"});
  const std::string line = site.FirstLine();
  ASSERT_EQ(line.rfind("ORIGIN https://127.0.0.1:", 0), 0u) << line;
  const std::string origin = line.substr(7);
  ConnectionSettings settings;
  settings.caFile = caOut;
  struct Case {
    const char* room;
    const char* state;  // what the page reads; nullptr: no page
  };
  // 700103 lies just past the range and has no page, while the site's own room 600100 keeps its
  // script.
  const Case cases[] = {
      {"700100", "\"state\":\"OFF\""},    {"700102", "\"state\":\"OFF\""}, {"700103", nullptr},
      {"700200", "\"state\":\"REPLAY\""}, {"600100", "\"state\":\"ON\""},  // the site's own
                                                                           // scripted rooms stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    const InetResult page = InetFetch(origin + "/" + c.room, settings);
    EXPECT_TRUE(page.completed);
    if (c.state == nullptr) {
      EXPECT_EQ(page.body.find("\"state\""), std::string::npos);
    } else {
      EXPECT_NE(page.body.find(c.state), std::string::npos);
    }
  }
  const InetResult home = InetFetch(origin + "/", settings);
  // The home page links each scripted room with a text describing its script.
  EXPECT_NE(home.body.find("href=\"/700101\">600 秒后开播，每次连接 10 秒后被重置</a>"),
            std::string::npos);
  EXPECT_EQ(site.StopWith(SIGTERM), 0);
  std::filesystem::remove(caOut);
}

}  // namespace
}  // namespace quillane
