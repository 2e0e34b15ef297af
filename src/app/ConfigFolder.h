#pragma once

// The program's folder among the user's configuration: where the settings file (and the watch
// list) live.

#include <functional>
#include <optional>
#include <string>

namespace quillane {

// The value of an environment variable, or nullptr when it is unset (std::getenv's contract).
using EnvironmentLookup = std::function<const char*(const char*)>;

// $XDG_CONFIG_HOME/quillane, else $HOME/.config/quillane; an XDG_CONFIG_HOME that is empty or not
// an absolute path counts as unset, as the XDG base directory rules say. nullopt when neither
// names a folder. Only looked up, never made.
//
// This is the POSIX body; the Windows one (the roaming application-data folder, %APPDATA%)
// comes with the platform layer.
std::optional<std::string> UserConfigFolder(const EnvironmentLookup& environment);

}  // namespace quillane
