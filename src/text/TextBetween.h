#pragma once

#include <string_view>

#include "text/Text.h"

namespace quillane {

// The text between the first left marker (from `start`) and the first right marker after it;
// empty when either is missing. "#引号" in a marker stands for a double quote.
Text TextBetween(std::string_view text, std::string_view leftMarker, std::string_view rightMarker,
                 int start = 0, bool ignoreCase = false);

}  // namespace quillane
