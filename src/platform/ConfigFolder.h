#pragma once

// Where the user's settings for Quillane live: the settings file and the watch list.

#include <filesystem>
#include <functional>
#include <optional>

namespace quillane::platform {

// The value of an environment variable, or nullptr when it is unset (std::getenv's contract).
using EnvironmentLookup = std::function<const char*(const char*)>;

// $XDG_CONFIG_HOME/quillane, else $HOME/.config/quillane, from `environment`: an XDG_CONFIG_HOME
// that is empty or not an absolute path counts as unset, as the XDG base directory rules say. On
// Windows the roaming application-data folder's Quillane (the environment is not asked). nullopt
// when the system names no such place (no HOME, say). Only looked up, never made.
std::optional<std::filesystem::path> UserConfigFolder(const EnvironmentLookup& environment);

// The same from the process's environment.
std::optional<std::filesystem::path> UserConfigFolder();

}  // namespace quillane::platform
