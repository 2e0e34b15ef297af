#pragma once

#include <string>

#include "SiteContent.h"

namespace quillane::demo {

// The script line of a live room page that configures its player: the room's delivery entries
// (one per content network, "AL" among them) and its quality variants, written as the site's
// scripts write them: texts as \u escapes, lines ending in LF, the object closed by "}" with
// the ";" on the next line.
std::string PlayerConfigScript(const DemoRoom& room);

// The FLV address the program should list for a room's "AL" entry, without the ratio.
std::string ExpectedAlAddress(const DemoRoom& room);

}  // namespace quillane::demo
