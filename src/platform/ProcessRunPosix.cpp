#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "platform/ProcessRun.h"

extern char** environ;

namespace quillane::platform {

ProcessEnd RunAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  ProcessEnd end;
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    end.how = "\"" + program + "\" did not start: " + std::strerror(error);
    return end;
  }
  end.started = true;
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
