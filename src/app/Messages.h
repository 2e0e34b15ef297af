#pragma once

// The program's message boxes: their texts, and which one a lookup's result makes the window
// show. The console front end prints the same texts.

#include <optional>

#include "directory/CategoryLoader.h"
#include "room/RoomResult.h"
#include "text/Text.h"

namespace quillane {

// The replay or offline message of a room whose state stopped the lookup; nullopt otherwise.
std::optional<Text> MessageOf(const RoomResult& result);

// The failure message of a category load that found no category; nullopt otherwise.
std::optional<Text> MessageOf(const CategoryResult& result);

// The paging messages, shown without asking the site anything.
const Text& NoMorePagesMessage();  // 下一页 on the last page (or before any page)
const Text& NoCategoryMessage();   // 上一页 before any page was shown
const Text& FirstPageMessage();    // 上一页 on page 1

}  // namespace quillane
