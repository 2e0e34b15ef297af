#pragma once

#include "app/ProgramState.h"
#include "app/WindowOperations.h"
#include "script/JsonDocument.h"
#include "text/Text.h"

namespace quillane {

// One GET of the address with every engine option at its default; the body up to its first
// zero byte, without code-page conversion. Empty on any failure.
Text FetchPageText(const Text& address);

// The room lookup: fetches the room page, checks the broadcast state and lists the streams of
// the room in 源地址, or shows the replay or offline message.
void ResolveRoom(ProgramState& state, WindowOperations& window, const Text& roomText);

// The lookup's steps after the download: `page` is the room page as downloaded (UTF-8). Shows
// the replay or offline message, or lists the streams with the help of `document`.
void ResolveRoomPage(ProgramState& state, WindowOperations& window, JsonDocument& document,
                     const Text& page);

}  // namespace quillane
