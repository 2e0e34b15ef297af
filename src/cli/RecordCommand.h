#pragma once

// record ROOM -o FILE: looks the room up and writes the chosen stream into FILE as it arrives.

#include <ostream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "http/ConnectionSettings.h"

namespace quillane {

// Writes FILE.part and renames it to FILE at the end. An existing FILE is refused without
// --force (exit 2, FILE untouched). The recording stops cleanly (exit 0) at the stream's end,
// after --duration of the stream's own time, or on Ctrl+C; FILE then ends after the last whole
// tag. A download that fails before anything arrived leaves no FILE (exit 3); one cut in the
// middle keeps what arrived (exit 3). Progress goes to err.
int RunRecord(const CliCommand& command, const ConnectionSettings& settings,
              const CliContext& context, std::ostream& err);

}  // namespace quillane
