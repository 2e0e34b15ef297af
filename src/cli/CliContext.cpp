#include "cli/CliContext.h"

#include <unistd.h>

#include <cstdlib>

#include "app/ConfigFolder.h"
#include "app/SettingsFile.h"

namespace quillane {

CliContext ProcessCliContext(const std::atomic<bool>* stop) {
  CliContext context;
  if (const char* path = std::getenv("PATH")) context.path = path;
  context.errIsTerminal = isatty(STDERR_FILENO) == 1;
  context.stop = stop;
  const EnvironmentLookup environment = [](const char* name) -> const char* {
    return std::getenv(name);
  };
  if (const auto folder = UserConfigFolder(environment))
    context.settingsFile = *folder + "/" + std::string(kSettingsFileName);
  return context;
}

}  // namespace quillane
