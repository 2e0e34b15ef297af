#pragma once

// What the console front end takes from the process it runs in, handed in so that the tests can
// set it: where players are looked for, whether stderr is a terminal, the flag a stop request
// (Ctrl+C) sets, and the limits its exchanges run under.

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "http/TransferLimits.h"

namespace quillane {

struct CliContext {
  std::string path;                         // the PATH value
  bool errIsTerminal = false;               // progress is redrawn in place on stderr
  const std::atomic<bool>* stop = nullptr;  // set by a stop request: a recording ends cleanly
  // Makes Ctrl+C (and the other stop requests) set `stop` instead of ending the process; called
  // once a recording begins, so that Ctrl+C still ends a lookup at once.
  std::function<void()> catchInterrupt;
  TransferLimits limits;  // the program's own; tests shorten them
  // The settings file (app/SettingsFile.h) to read before a lookup; nullopt: none.
  std::optional<std::string> settingsFile;
};

// PATH, the terminal check and the settings file of this process; `stop` as given.
CliContext ProcessCliContext(const std::atomic<bool>* stop);

}  // namespace quillane
