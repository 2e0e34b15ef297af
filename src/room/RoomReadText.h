#pragma once

// What could not be read in a room's page, in English, the same words for every front end.

#include <optional>
#include <string>

#include "room/RoomResult.h"

namespace quillane {

// "no player configuration in the room page", ...; nullopt when the page was read.
std::optional<std::string> RoomUnreadable(const RoomResult& result);

}  // namespace quillane
