/*
 * Starts a program from PATH with posix_spawnp, its standard output (and on request standard
 * error) into a pipe and its standard input from /dev/null. It then reads the pipe to its end and
 * reaps the child.
 */
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace quillane::support {

ProgramRun RunFromPath(const std::vector<std::string>& arguments, bool withErrors) {
  ProgramRun run;
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the child; dup2 clears that flag on the copies it makes,
  // so the child still gets its output descriptors.
  if (arguments.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
    run.failure = "no program or no pipe";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  if (withErrors) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  // Nothing to read from: a program that asks must not wait on the test's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // argv needs non-const char*, so it points into this copy, which outlives the spawn.
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copies)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (error != 0) {
    ::close(pipeFds[0]);
    run.failure = arguments[0] + " could not be started from PATH: " + std::strerror(error);
    return run;
  }
  run.started = true;
  // The parent closed its write end above so that read returns 0 once the child side is closed.
  // Reading to the end before waitpid keeps a child that fills the pipe from blocking forever.
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) run.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal leaves exitStatus empty.
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  return run;
}

}  // namespace quillane::support
