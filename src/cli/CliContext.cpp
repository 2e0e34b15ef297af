#include "cli/CliContext.h"

#include <unistd.h>

#include <cstdlib>

namespace quillane {

CliContext ProcessCliContext(const std::atomic<bool>* stop) {
  CliContext context;
  if (const char* path = std::getenv("PATH")) context.path = path;
  context.errIsTerminal = isatty(STDERR_FILENO) == 1;
  context.stop = stop;
  return context;
}

}  // namespace quillane
