#pragma once

#include "http/ConnectionSettings.h"
#include "room/RoomResult.h"
#include "text/Text.h"

namespace quillane {

// The room a lookup of the empty text looks up.
Text DefaultRoom();

// The room lookup: fetches the page of the room (the empty text stands for the default room
// "lpl") from the settings' origin, checks the broadcast state and reads the stream rows.
RoomResult ResolveRoom(const ConnectionSettings& settings, const Text& roomText);

// The lookup's steps after the download: `page` is the room page as downloaded (UTF-8). The
// result's address and failure are left empty.
RoomResult ReadRoomPage(Text page);

}  // namespace quillane
