/*
 * Runs the platform probe as a child process, with its stdout captured through a pipe and its
 * stderr sent to the null device. On Windows it starts the child with CreateProcessW and a command
 * line built from the words; elsewhere it uses posix_spawn with an argv array. Both versions close
 * the parent's copy of the pipe's write end right after the start, read until end of file, then
 * wait for the child and record its exit status. When the pipe or the start fails, the result
 * keeps exitStatus -1 and whatever text was read, which is none.
 */
#include "ProbeRun.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/WindowsCommandLine.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The child gets this process's environment through `environ`.
extern char** environ;
#endif

namespace quillane::platform::test {

std::string ProbeProgram() {
  // Returns whatever QUILLANE_PLATFORM_PROBE expands to.
  return QUILLANE_PLATFORM_PROBE;
}

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& utf8) {
  // UTF-8 never needs fewer bytes than UTF-16 needs units, so utf8.size() is enough room; the
  // string is then cut to the count the conversion returns, which is 0 if it fails.
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          static_cast<int>(wide.size()))));
  return wide;
}

}  // namespace

ProbeOutput RunProbe(const std::vector<std::string>& arguments) {
  ProbeOutput output;
  // Inheritable handles, so the child can use the pipe's write end and the null device as its
  // standard handles.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return output;
  // The read end stays with the parent; the child is not given a copy of it.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE null =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  std::vector<std::string> words{ProbeProgram()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // CreateProcessW may change the command line buffer, so it gets a writable copy through
  // line.data().
  std::wstring line = Wide(WindowsCommandLine(words));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null;
  startup.hStdOutput = writeEnd;
  startup.hStdError = null;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(Wide(ProbeProgram()).c_str(), line.data(), nullptr, nullptr,
                                      TRUE, 0, nullptr, nullptr, &startup, &process);
  // The parent's copy of the write end is closed so that ReadFile reports the end once the child
  // exits; with it open, the read would wait forever.
  CloseHandle(writeEnd);
  CloseHandle(null);
  if (started) {
    char buffer[4096];
    DWORD got = 0;
    // The whole output is read before waiting, so a child that fills the pipe is not left blocked
    // while the parent waits for it.
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
      output.out.append(buffer, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    output.exitStatus = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(readEnd);
  return output;
}

#else

ProbeOutput RunProbe(const std::vector<std::string>& arguments) {
  ProbeOutput output;
  int ends[2];
  if (pipe(ends) != 0) return output;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the pipe's write end becomes fd 1, the read end is closed, and fd 2 is opened on
  // /dev/null.
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words{ProbeProgram()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // posix_spawn takes non-const char pointers, so the argv points into `words`, which must stay
  // alive until the spawn.
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn, not posix_spawnp: argv[0] is the probe's path and is not looked up on PATH.
  const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // As on Windows, the parent's write end is closed so that read returns 0 once the child exits.
  close(ends[1]);
  if (error == 0) {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
      output.out.append(buffer, static_cast<std::size_t>(got));
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal leaves exitStatus at -1.
    if (WIFEXITED(status)) output.exitStatus = WEXITSTATUS(status);
  }
  close(ends[0]);
  return output;
}

#endif

}  // namespace quillane::platform::test
