#pragma once

// Where the user's settings for Quillane live.

#include <filesystem>
#include <optional>

namespace quillane::platform {

// $XDG_CONFIG_HOME/quillane, else ~/.config/quillane; on Windows the roaming application-data
// folder's Quillane. nullopt when the system names no such place (no HOME, say). The folder
// may not exist yet.
std::optional<std::filesystem::path> UserConfigFolder();

}  // namespace quillane::platform
