#include "cli/CliContext.h"

#include "platform/Console.h"
#include "platform/Environment.h"

namespace quillane {

CliContext ProcessCliContext(const std::atomic<bool>* stop) {
  CliContext context;
  context.path = platform::EnvironmentValue("PATH").value_or("");
  context.errIsTerminal = platform::StderrIsTerminal();
  context.stop = stop;
  return context;
}

}  // namespace quillane
