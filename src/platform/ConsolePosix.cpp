/*
 * On POSIX the standard streams take UTF-8 bytes unchanged, so they are handed out as they are.
 */
#include <unistd.h>

#include <iostream>

#include "platform/Console.h"

namespace quillane::platform {

bool StderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

std::ostream& ConsoleOut() {
  return std::cout;
}

std::ostream& ConsoleErr() {
  return std::cerr;
}

}  // namespace quillane::platform
