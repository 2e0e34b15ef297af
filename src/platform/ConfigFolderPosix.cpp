/*
 * Finds the POSIX settings folder through a lookup the caller passes in, which tests can replace.
 * XDG_CONFIG_HOME is tried first and HOME second, and each counts only as an absolute path.
 */
#include <cstdlib>
#include <string>

#include "platform/ConfigFolder.h"

namespace quillane::platform {
namespace {

// An absolute folder from the environment variable, without trailing slashes.
std::optional<std::filesystem::path> AbsoluteFolder(const EnvironmentLookup& environment,
                                                    const char* name) {
  const char* value = environment(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  std::string folder(value);
  // The size > 1 test keeps a root of "/" as "/", while "/home/u//" becomes "/home/u".
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return std::filesystem::path(folder);
}

}  // namespace

std::optional<std::filesystem::path> UserConfigFolder(const EnvironmentLookup& environment) {
  // A relative or empty XDG_CONFIG_HOME gives nullopt here, so HOME is tried next.
  if (const auto config = AbsoluteFolder(environment, "XDG_CONFIG_HOME"))
    return *config / "quillane";
  if (const auto home = AbsoluteFolder(environment, "HOME")) return *home / ".config" / "quillane";
  return std::nullopt;
}

std::optional<std::filesystem::path> UserConfigFolder() {
  return UserConfigFolder([](const char* name) -> const char* { return std::getenv(name); });
}

}  // namespace quillane::platform
