#pragma once

// How a recording's size and stream time are written for people, alike in the window's strip, its
// watch list and the console's watch board.

#include <chrono>
#include <cstdint>
#include <string>

namespace quillane {

// "512 kB", "12.34 MB", "1.50 GB" (powers of 1000, as file managers show sizes).
std::string SizeFigure(std::uint64_t bytes);

// "4:05" under an hour, "1:02:03" from an hour on; whole seconds.
std::string StreamTimeFigure(std::chrono::milliseconds time);

}  // namespace quillane
