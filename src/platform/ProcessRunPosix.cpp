/*
 * Starts the program with posix_spawn, which takes program as a path without searching PATH, and
 * waits for it with waitpid. With ProgramErrors::Keep the child's stderr is a pipe, read to its
 * end before the wait.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/KeptTail.h"
#include "platform/ProcessRun.h"

extern char** environ;

namespace quillane::platform {
namespace {

// Reads the pipe to its end (the program and all it started have closed it), keeping the last
// kKeptErrors bytes.
std::string ReadToEnd(int fd) {
  KeptTail kept;
  char piece[4096];
  for (;;) {
    const ssize_t got = read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return kept.Take();
    kept.Add({piece, static_cast<std::size_t>(got)});
  }
}

}  // namespace

ProcessEnd RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      ProgramErrors errors) {
  ProcessEnd end;
  // argv needs non-const char pointers, so the arguments are copied and pointed into; the final
  // null ends the list.
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipeEnds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (errors == ProgramErrors::Keep) {
    // O_CLOEXEC keeps both pipe ends out of the program; only the copy made onto stderr stays open
    // in it.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      end.how = std::string("no pipe for its errors: ") + std::strerror(errno);
      return end;
    }
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  }
  pid_t child = 0;
  const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed, or the read below would never see the end of the pipe.
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  if (error != 0) {
    if (pipeEnds[0] >= 0) close(pipeEnds[0]);
    end.how = "\"" + program + "\" did not start: " + std::strerror(error);
    return end;
  }
  end.started = true;
  // Reading before waiting lets a program that writes much to stderr go on, instead of blocking on
  // a full pipe.
  if (pipeEnds[0] >= 0) {
    end.errors = ReadToEnd(pipeEnds[0]);
    close(pipeEnds[0]);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      end.how = std::string("waiting for it failed: ") + std::strerror(errno);
      return end;
    }
  }
  if (WIFEXITED(status)) {
    end.exitStatus = WEXITSTATUS(status);
    end.how = "exited with " + std::to_string(end.exitStatus);
  } else if (WIFSIGNALED(status)) {
    end.how = "killed by signal " + std::to_string(WTERMSIG(status));
  }
  return end;
}

}  // namespace quillane::platform
