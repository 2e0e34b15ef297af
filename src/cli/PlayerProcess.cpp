#include "cli/PlayerProcess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "app/Player.h"

extern char** environ;

namespace quillane {

PlayerRun RunPlayer(std::vector<std::string> words, const std::string& address,
                    const std::string& path) {
  PlayerRun run;
  if (words.empty()) {
    run.how = "no player command";
    return run;
  }
  const std::optional<std::string> program = FindOnPath(words[0], path);
  if (!program) {
    run.how = "\"" + words[0] + "\" was not found";
    return run;
  }
  words.push_back(address);
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int error = posix_spawn(&child, program->c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    run.how = "\"" + *program + "\" did not start: " + std::strerror(error);
    return run;
  }
  run.started = true;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      run.how = std::string("waiting for the player failed: ") + std::strerror(errno);
      return run;
    }
  }
  if (WIFEXITED(status)) {
    run.exitStatus = WEXITSTATUS(status);
    run.how = "exited with " + std::to_string(run.exitStatus);
  } else if (WIFSIGNALED(status)) {
    run.how = "killed by signal " + std::to_string(WTERMSIG(status));
  }
  return run;
}

}  // namespace quillane
