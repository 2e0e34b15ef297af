#pragma once

#include "app/WindowOperations.h"
#include "script/JsonDocument.h"
#include "text/Text.h"

namespace quillane {

// The second half of a room lookup: cuts the player configuration out of `pageText` (which then
// holds the cut and finally the decoded configuration), parses it into `document` and fills
// 源地址 with one row per quality variant, after deleting every earlier row.
void ListStreamAddresses(Text& pageText, JsonDocument& document, WindowOperations& window);

}  // namespace quillane
