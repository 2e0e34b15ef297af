#pragma once

// How the console front end writes the program's texts: UTF-8, one row a line.

#include <string>
#include <string_view>

#include "text/Text.h"

namespace quillane {

// A cell for a tab-separated line: UTF-8, with every tab, CR and LF written as a space.
std::string ConsoleCell(const Text& text);

// A JSON string literal (quotes included) for UTF-8 text: quote, backslash and control
// characters escaped, everything else as it is.
std::string JsonString(std::string_view utf8);

}  // namespace quillane
