#pragma once

// What the console front end takes from the process it runs in, handed in so that the tests can
// set it: where players are looked for, whether stderr is a terminal, how a stop request
// (Ctrl+C) reaches it, and the limits its exchanges run under.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "http/TransferLimits.h"

namespace quillane {

struct CliContext {
  std::string path;            // the PATH value
  bool errIsTerminal = false;  // progress is redrawn in place on stderr
  // From now on a stop request (Ctrl+C and its kin) runs the given call, on a thread of its own,
  // instead of ending the process; asked once a recording begins, so that Ctrl+C still ends a
  // lookup at once. Null: nothing stops it but its own end.
  std::function<void(std::function<void()>)> whenStopRequested;
  TransferLimits limits;  // the program's own; tests shorten them
  // The settings file (app/SettingsFile.h) to read before a lookup; nullopt: none.
  std::optional<std::string> settingsFile;
  // watch: a room's looks this far apart whatever --interval says, below the floor a user may ask
  // for (tests); nullopt: --interval's.
  std::optional<std::chrono::milliseconds> watchInterval;
};

// PATH, the terminal check, the settings file and the stop requests of this process.
CliContext ProcessCliContext();

}  // namespace quillane
