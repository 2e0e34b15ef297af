#pragma once

// The console a program writes to. Its texts are UTF-8: a POSIX terminal takes the bytes; a
// Windows console shows them as Unicode characters only through WriteConsoleW, while a pipe or
// file there still gets the UTF-8 bytes, unchanged (line ends as written).

#include <ostream>

namespace quillane::platform {

// Whether stderr is a terminal (a Windows console that reads escape sequences, which it is then
// told to), where a progress line or a block of lines may be redrawn.
bool StderrIsTerminal();

// The streams of UTF-8 text for stdout and stderr (stderr unbuffered).
std::ostream& ConsoleOut();
std::ostream& ConsoleErr();

}  // namespace quillane::platform
