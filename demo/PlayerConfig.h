#pragma once

// The player configuration that a live room page embeds in a script line, written the way the
// site's scripts write it: a JavaScript object literal with unquoted member names, addresses with
// "\/", texts as \u escapes, percent escapes and \u0026 in the anti-code, lines ending in LF.
// A few rooms carry a configuration of another shape, for the cases the lookup must survive.

#include <optional>
#include <string>
#include <string_view>

#include "SiteContent.h"

namespace quillane::demo {

enum class ConfigShape {
  Normal,             // three networks, two of them "AL" (the later one counts)
  CrLfLines,          // the object's own lines end in CR LF: it decodes to nothing usable
  SemicolonInString,  // a ";" inside a string value cuts the configuration short
  NoAlEntry,          // no "AL" network: rows without an address, or only the ratio
};

// The rooms whose configuration has another shape, by room number ("510510" ...).
std::optional<DemoRoom> EdgeCaseRoom(std::string_view number);
ConfigShape ShapeOf(const DemoRoom& room);

// The name of the room's stream in its configuration ("1199100100-live-stream").
std::string StreamName(const DemoRoom& room);
// The room number a stream name was made from; nullopt for a name of another form.
std::optional<std::string> RoomNumberOfStream(std::string_view streamName);

// The script element of the room's configuration. The last "AL" entry, the one the program
// uses, points at the site itself: `origin` ("https://127.0.0.1:PORT") followed by "/src".
std::string PlayerConfigScript(const DemoRoom& room, std::string_view origin);

// The address the program should list for the room (the last "AL" entry), without the ratio,
// when the page came from the site at `origin`.
std::string ExpectedAlAddress(const DemoRoom& room, std::string_view origin);

}  // namespace quillane::demo
