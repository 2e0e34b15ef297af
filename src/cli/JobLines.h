#pragma once

// The console's words for the service's events: the one table of how a recording ended and what
// state a watched room is in (English), and the line of a program run on a finished part.

#include <optional>
#include <string>

#include "service/JobEvents.h"

namespace quillane {

// Why a recording ended, for a line: "the room went offline", "stopped", ...; the recording's
// own reason for the ends that are failures.
std::string ConsoleEndText(RecordingEnd end, const std::string& reason);

// "watching", "connecting", "recording", "reconnecting", "recorded elsewhere", "stopping",
// "stopped", "cannot read the room page".
const char* ConsoleStateName(JobState state);

// A room's change of state, without the time: "100100 recording 100100/100100-....flv".
std::string StateLine(const std::string& room, const StateChanged& change);

// "on-part-done: ./upload exited with 1 (100100/a.flv): what it wrote | on stderr", one line.
std::string HookLine(const HookRan& ran);

// "converting 100100/a.flv to MP4", and "MP4 made: 100100/a.mp4" or "no MP4 of 100100/a.flv
// (REASON); the FLV is kept".
std::string ConversionLine(const ConversionBegan& began);
std::string ConversionLine(const ConversionEnded& ended);

}  // namespace quillane
