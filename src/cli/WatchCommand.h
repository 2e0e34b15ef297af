#pragma once

// watch ROOM...: watches the rooms (without ROOM, the saved watch list) and records each one
// while it is live, until a stop request; watch --add, --remove, --list: the saved list.

#include <memory>
#include <ostream>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "http/StopSource.h"
#include "service/EventQueue.h"
#include "service/RecordingService.h"
#include "service/WatchPlan.h"

namespace quillane {

// How the rooms are watched and their files named: -o, --interval, the segments, the retries,
// --mp4; the rooms' locks beside the saved list.
WatchPlan WatchPlanOf(const CliCommand& command, const CliContext& context);

// A stop source that a stop request (Ctrl+C, SIGTERM) sets, waking `queue`; shared with the
// request's thread, which may outlive the command.
std::shared_ptr<StopSource> StopOnRequest(const CliContext& context,
                                          const std::shared_ptr<EventQueue>& queue);

// Exit 0 once every recording has been finished after a stop request; 2 for nothing to watch.
int RunWatch(const CliCommand& command, const ServiceSettings& settings, const CliContext& context,
             std::ostream& err);

// watch --add, --remove, --list: exit 0 once the list changed (or was listed); 2 for a list that
// cannot be written, or a room to remove that is not listed.
int ChangeWatchList(const CliCommand& command, std::ostream& out, std::ostream& err);

}  // namespace quillane
