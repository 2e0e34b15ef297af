#pragma once

// A test's own configuration folder: XDG_CONFIG_HOME points into the test's folder while it
// lives, and back to what it was afterwards, so that the saved list and settings of the machine
// are never read or written.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace quillane::support {

class ConfigHome {
 public:
  explicit ConfigHome(const std::filesystem::path& folder) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config) saved_ = config;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  ~ConfigHome() {
    if (saved_) {
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  ConfigHome(const ConfigHome&) = delete;
  ConfigHome& operator=(const ConfigHome&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace quillane::support
