#pragma once

// record ROOM -o FILE: looks the room up and writes the chosen stream into FILE as it arrives.

#include <ostream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "service/RecordingService.h"

namespace quillane {

// Records the room's stream into files named by the -o template (each written as NAME.part and
// renamed when it is closed; a taken name gets " (2)" unless --force), looking the room up again
// whenever the stream is lost. Ends cleanly (exit 0) when the room goes offline, at --duration
// of the file's time, or on a stop request; after failed attempts for the retry time it keeps
// what arrived (exit 3); a file that cannot be written keeps what was written (exit 2). Progress
// and a line per reconnection (and per program run on a finished part) go to err.
int RunRecord(const CliCommand& command, const ServiceSettings& settings, const CliContext& context,
              std::ostream& err);

}  // namespace quillane
