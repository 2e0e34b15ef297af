/*
 * Finds the player's program on the given path and runs it with the address as the last word,
 * waiting for it to end. A missing command or program is reported in how, with started false and
 * exitStatus -1.
 */
#include "cli/PlayerProcess.h"

#include "app/Player.h"
#include "platform/ProcessRun.h"

namespace quillane {

PlayerRun RunPlayer(std::vector<std::string> words, const std::string& address,
                    const std::string& path) {
  PlayerRun run;
  if (words.empty()) {
    run.how = "no player command";
    return run;
  }
  const std::optional<std::string> program = FindPlayer(words[0], path);
  if (!program) {
    run.how = "\"" + words[0] + "\" was not found";
    return run;
  }
  words.push_back(address);
  const platform::ProcessEnd end = platform::RunAndWait(*program, words);
  run.started = end.started;
  run.exitStatus = end.exitStatus;
  run.how = end.how;
  return run;
}

}  // namespace quillane
