#pragma once

// A file only its owner may read, such as a password: made so from its first byte, with no moment
// in which another user could open it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillane::platform {

// Makes a new file at `path` holding `bytes`, readable and writable by its owner only (on
// Windows, as the folder's permissions give it: a user's profile is the user's). Fails when
// something is at `path` already. nullopt when it worked, else why not.
std::optional<std::string> WritePrivateFile(const std::filesystem::path& path,
                                            std::string_view bytes);

}  // namespace quillane::platform
