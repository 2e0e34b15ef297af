#pragma once

#include "room/RoomResult.h"
#include "text/Text.h"

namespace quillane {

// The second half of a room lookup: cuts the player configuration out of the room page (code page
// 936), decodes and parses it, and sets the result's rows (one per quality variant) or its read
// problem.
void ListStreamAddresses(const Text& pageText, RoomResult& result);

}  // namespace quillane
