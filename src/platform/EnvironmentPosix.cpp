#include <unistd.h>

#include <cstdlib>

#include "platform/Environment.h"

namespace quillane::platform {

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> EnvironmentValue(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

unsigned long ProcessNumber() {
  return static_cast<unsigned long>(getpid());
}

}  // namespace quillane::platform
