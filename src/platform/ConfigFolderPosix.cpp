#include "platform/ConfigFolder.h"
#include "platform/Environment.h"

namespace quillane::platform {

std::optional<std::filesystem::path> UserConfigFolder() {
  // The XDG base directory rules: a relative value is invalid and ignored.
  const std::optional<std::string> xdg = EnvironmentValue("XDG_CONFIG_HOME");
  if (xdg && !xdg->empty() && xdg->front() == '/') return std::filesystem::path(*xdg) / "quillane";
  const std::optional<std::string> home = EnvironmentValue("HOME");
  if (home && !home->empty() && home->front() == '/')
    return std::filesystem::path(*home) / ".config" / "quillane";
  return std::nullopt;
}

}  // namespace quillane::platform
