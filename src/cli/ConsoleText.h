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

}  // namespace quillane
