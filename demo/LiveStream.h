#pragma once

// The site's own streams: GET "/src/<stream name>.flv", with any query (the anti-code the room
// pages add), sends the demo clip the way a live stream arrives: the FLV header and the leading
// tags (metadata, codec configurations, the first key frame) at once, then every later tag when
// its timestamp comes due, and the end of the connection when the clip ends. No Content-Length:
// the close ends the body. A stream name that no room page lists gets 404.

#include <string_view>

#include "DemoTypes.h"

namespace quillane::demo {

// Whether the path has the form of a stream address ("/src/" and one more segment).
bool IsLiveStreamPath(std::string_view path);

// The answer for a stream path.
DemoResponse LiveStreamResponse(std::string_view path);

}  // namespace quillane::demo
