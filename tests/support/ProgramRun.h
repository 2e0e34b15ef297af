#pragma once

// Runs another program the way a person would: found on PATH, with an argument list (no shell),
// its standard output collected.

#include <optional>
#include <string>
#include <vector>

namespace quillane::support {

struct ProgramRun {
  bool started = false;           // false: not found on PATH, or it could not be started
  std::string failure;            // why it did not start
  std::optional<int> exitStatus;  // nullopt when a signal ended it
  std::string output;             // its standard output (and with `withErrors` its standard error)
};

// Starts arguments[0] from PATH with the arguments and waits for it to end. Its standard error
// stays the test's own unless `withErrors` collects it with the output.
ProgramRun RunFromPath(const std::vector<std::string>& arguments, bool withErrors = false);

}  // namespace quillane::support
