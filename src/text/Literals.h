#pragma once

#include <string_view>

#include "text/Text.h"

namespace quillane {

// Every Chinese literal of the program goes through here: the source files are UTF-8, the
// program's texts code page 936. Keep the result in a function-local static where it is hot.
Text Cp936(std::string_view utf8);

// "#引号": stands for a double quote in markers and patterns.
const Text& QuoteToken();

}  // namespace quillane
