#pragma once

// The console a program writes to. Its texts are UTF-8: a POSIX terminal takes the bytes; a
// Windows console shows them as Unicode characters only through WriteConsoleW, while a pipe or
// file there still gets the UTF-8 bytes, unchanged (line ends as written).

#include <ostream>

namespace quillane::platform {

// Whether stderr is a terminal (a Windows console), where a progress line may be redrawn.
bool StderrIsTerminal();

// The streams of UTF-8 text for stdout and stderr (stderr unbuffered).
std::ostream& ConsoleOut();
std::ostream& ConsoleErr();

}  // namespace quillane::platform
