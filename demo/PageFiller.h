#pragma once

#include <string>

#include "SiteContent.h"

namespace quillane::demo {

// The bulk of a real room page around the player: recommended rooms, gift and emoticon tables,
// a few hundred kilobytes with lines ending in CR LF. Holds no state marker and no player
// configuration.
std::string RoomPageFiller(const DemoRoom& room);

}  // namespace quillane::demo
