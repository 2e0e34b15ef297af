#pragma once

// How the console front end writes the program's texts: UTF-8, one row a line.

#include <ostream>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace quillane {

// What begins every line the console writes on stderr.
inline constexpr std::string_view kConsolePrefix = "quillane-cli: ";

// Writes the prefix and returns the stream, for the rest of the line.
std::ostream& ConsoleLine(std::ostream& err);

// The wall-clock time now, "HH:MM:SS" in local time, for the lines of a long recording or watch.
std::string ClockTime();

// A cell for a tab-separated line: UTF-8, with every tab, CR and LF written as a space.
std::string ConsoleCell(const Text& text);

// A JSON string literal (quotes included) for UTF-8 text: quote, backslash and control
// characters escaped, everything else as it is.
std::string JsonString(std::string_view utf8);

}  // namespace quillane
