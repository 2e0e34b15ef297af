#pragma once

// Starting a program (a player) and waiting for it to end. Never through a shell: each
// argument reaches the program as exactly one argument, whatever it holds.

#include <cstddef>
#include <string>
#include <vector>

namespace quillane::platform {

struct ProcessEnd {
  bool started = false;
  int exitStatus = -1;  // the status it ended with; -1 when it did not end by itself
  std::string how;      // for a person: "exited with 3", "killed by signal 9", why it did not start
  std::string errors;   // KeepErrors: what it wrote on stderr, its last kKeptErrors bytes
};

// What a program's stderr is.
enum class ProgramErrors {
  Inherit,  // ours: it writes where we write
  Keep,     // a pipe read to its end into ProcessEnd::errors
};

inline constexpr std::size_t kKeptErrors = 4096;

// Runs `program` (a path, UTF-8) with `arguments` (argv[0] first) and waits for it. On Windows
// a batch file (.bat, .cmd) is refused: cmd.exe would read its arguments as commands.
ProcessEnd RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      ProgramErrors errors = ProgramErrors::Inherit);

}  // namespace quillane::platform
