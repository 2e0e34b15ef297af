/*
 * Reads arguments, environment values, the program search path and the process number straight
 * from the POSIX C library.
 */
#include <unistd.h>

#include <cstdlib>

#include "platform/Environment.h"

namespace quillane::platform {

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
  // With argc 0, argv + 1 would lie past argv + argc.
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> EnvironmentValue(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

std::string ProgramSearchPath() {
  if (std::optional<std::string> path = EnvironmentValue("PATH")) return *path;
  // Asked with no buffer, confstr gives the length with its terminating zero; 0 gives the fixed
  // fallback.
  const std::size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/usr/bin:/bin";
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

unsigned long ProcessNumber() {
  return static_cast<unsigned long>(getpid());
}

}  // namespace quillane::platform
