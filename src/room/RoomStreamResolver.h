#pragma once

#include "http/ConnectionSettings.h"
#include "room/RoomResult.h"
#include "text/Text.h"

namespace quillane {

// The room that a lookup of `roomText` asks for: the text as it stands, or for the empty text
// the site's default room, "lpl".
Text RoomToAsk(const Text& roomText);

// The room lookup: fetches the page of RoomToAsk(roomText) from the settings' origin, checks the
// broadcast state and reads the stream rows.
RoomResult ResolveRoom(const ConnectionSettings& settings, const Text& roomText);

// The lookup's steps after the download: `page` is the room page as downloaded (UTF-8). The
// result's address and failure are left empty.
RoomResult ReadRoomPage(Text page);

}  // namespace quillane
