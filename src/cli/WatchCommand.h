#pragma once

// watch ROOM...: watches the rooms (without ROOM, the saved watch list) and records each one
// while it is live, until a stop request; watch --add, --remove, --list: the saved list.

#include <ostream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "http/ConnectionSettings.h"

namespace quillane {

// The test-only environment setting that shortens the interval between a room's lookups below
// what --interval takes (milliseconds), so that tests see rooms go live and offline in seconds.
inline constexpr const char* kWatchIntervalForTests = "QUILLANE_WATCH_INTERVAL_MS";

// Exit 0 once every recording has been finished after a stop request (or the list changed);
// 2 for a list that cannot be written, a room to remove that is not listed, or nothing to watch.
int RunWatch(const CliCommand& command, const ConnectionSettings& settings,
             const CliContext& context, std::ostream& out, std::ostream& err);

}  // namespace quillane
