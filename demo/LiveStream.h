#pragma once

// The site's own streams: GET "/src/<stream name>.flv", with any query (the anti-code the room
// pages add), is the room's broadcast, the demo clip looped for as long as the room is live and
// sent chunked (see LiveStreamBody). A scripted room's stream follows its script: it answers 404
// while the room is not live, 403 for an address past its time (or not signed by the site), an
// HTML page for a room whose stream is not FLV, and otherwise resets, stalls, ends, changes
// its clip or its pace as the script says. A stream name that no room page lists gets 404.

#include <chrono>
#include <string_view>

#include "DemoTypes.h"
#include "ScriptedRooms.h"

namespace quillane::demo {

// Whether the path has the form of a stream address ("/src/" and one more segment).
bool IsLiveStreamPath(std::string_view path);

// The answer for a stream request at `now`. The site's own live rooms went live at `siteStart`.
DemoResponse LiveStreamResponse(const DemoRequest& request, const ScriptedRooms& rooms,
                                std::chrono::steady_clock::time_point siteStart,
                                std::chrono::steady_clock::time_point now);

}  // namespace quillane::demo
