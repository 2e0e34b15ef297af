#pragma once

// Runs a player on an address and waits for it: the program and its arguments as words, the
// address last, never through a shell.

#include <optional>
#include <string>
#include <vector>

namespace quillane {

struct PlayerRun {
  bool started = false;
  int exitStatus = -1;  // the status it ended with; -1 when it did not end by itself
  std::string how;      // for a person: "exited with 3", "killed by signal 9", why it did not start
};

// `words` is the player's command (its program first, found by FindPlayer on `path`).
PlayerRun RunPlayer(std::vector<std::string> words, const std::string& address,
                    const std::string& path);

}  // namespace quillane
