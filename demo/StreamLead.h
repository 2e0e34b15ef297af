#pragma once

// What a connection to a live stream sends before its first frame: the FLV header, the script
// data and the sequence headers, in the order and with the extra tag its faults ask for.

#include <chrono>
#include <string>

#include "BroadcastClip.h"
#include "StreamFaults.h"
#include "TagStamps.h"

namespace quillane::demo {

// The leading bytes of a connection whose first frame is at broadcast time `start`.
std::string StreamLead(const BroadcastClip& clip, const StreamFaults& faults,
                       const TagStamps& stamps, std::chrono::milliseconds start);

}  // namespace quillane::demo
