// Stop requests from outside reach the probe as its flag once it catches them, and end it as
// usual before that.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ProbeRun.h"
#include "platform/StopRequests.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/WindowsCommandLine.h"
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

extern char** environ;
#endif

namespace quillane::platform {
namespace {

using namespace std::chrono_literals;

TEST(StopRequests, NoRequestNoStop) {
  EXPECT_FALSE(StopRequested().load());
  EXPECT_FALSE(WaitForStopRequest(20ms));
}

#ifndef _WIN32

// The probe started with its stdout on a pipe; the test reads its lines and signals it.
class RunningProbe {
 public:
  explicit RunningProbe(const std::string& command) {
    int ends[2];
    if (pipe(ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    // The stop signals at their defaults, however this test was started (nohup ignores
    // hang-ups, a script's background job interrupts).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
      sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::string program = test::ProbeProgram();
    std::string word = command;
    char* argv[] = {program.data(), word.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv, environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    out_ = ends[0];
  }
  ~RunningProbe() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  RunningProbe(const RunningProbe&) = delete;
  RunningProbe& operator=(const RunningProbe&) = delete;

  // The next line it writes, without its line feed ("" at its end).
  std::string Line() {
    std::string line;
    char c = 0;
    while (read(out_, &c, 1) == 1 && c != '\n')
      line += c;
    return line;
  }
  void Send(int signal) { kill(pid_, signal); }
  // Its wait status once it has ended.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

TEST(StopRequests, InterruptTerminateAndHangUpEachStopCleanlyOnceCaught) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    RunningProbe probe("wait-stop");
    ASSERT_EQ(probe.Line(), "ready");
    probe.Send(signal);
    EXPECT_EQ(probe.Line(), "stopped");
    const int status = probe.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(StopRequests, UncaughtTheyEndTheProcessAsUsual) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    RunningProbe probe("wait");
    ASSERT_EQ(probe.Line(), "ready");
    probe.Send(signal);
    const int status = probe.Wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
  }
}

#else

// The probe started in a process group of its own on this program's console, so that
// Ctrl+Break can be sent to it alone; its stdout on a pipe.
class RunningProbe {
 public:
  explicit RunningProbe(const std::string& command) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&out_, &writeEnd, &inherit, 0)) return;
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    const std::string program = test::ProbeProgram();
    std::wstring line = Wide(WindowsCommandLine({program, command}));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    started_ = CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                              CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process_);
    CloseHandle(writeEnd);
  }
  ~RunningProbe() {
    if (started_) {
      TerminateProcess(process_.hProcess, 99);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (out_ != nullptr) CloseHandle(out_);
  }
  RunningProbe(const RunningProbe&) = delete;
  RunningProbe& operator=(const RunningProbe&) = delete;

  std::string Line() {
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (ReadFile(out_, &c, 1, &got, nullptr) && got == 1 && c != '\n')
      line += c;
    return line;
  }
  // Sends Ctrl+Break to the probe's process group; the system's error code when it cannot.
  DWORD SendBreak() {
    return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process_.dwProcessId) ? 0 : GetLastError();
  }
  // Its exit code once it has ended (10 s at most).
  DWORD Wait() {
    DWORD code = 0;
    WaitForSingleObject(process_.hProcess, 10000);
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  static std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
  }

  HANDLE out_ = nullptr;
  bool started_ = false;
  PROCESS_INFORMATION process_{};
};

TEST(StopRequests, CtrlBreakStopsCleanlyOnceCaughtAndEndsTheProcessBefore) {
  // A console of this program's own to share with the probe (a test run from a pipe has none).
  FreeConsole();
  AllocConsole();
  {
    RunningProbe probe("wait-stop");
    ASSERT_EQ(probe.Line(), "ready");
    if (const DWORD error = probe.SendBreak(); error != 0) {
      // Wine 8 sends no console event to a process group (ERROR_INVALID_HANDLE); a Windows
      // console does.
      GTEST_SKIP() << "this system cannot send Ctrl+Break to a process group (error " << error
                   << ")";
    }
    EXPECT_EQ(probe.Line(), "stopped");
    EXPECT_EQ(probe.Wait(), 0u);
  }
  {
    RunningProbe probe("wait");
    ASSERT_EQ(probe.Line(), "ready");
    ASSERT_EQ(probe.SendBreak(), 0u);
    EXPECT_EQ(probe.Wait(), static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
  }
}

#endif

}  // namespace
}  // namespace quillane::platform
