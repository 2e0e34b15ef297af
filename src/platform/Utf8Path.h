#pragma once

// File names are UTF-8 everywhere in the program; the system's own calls take them as
// std::filesystem::path, which is wide on Windows.

#include <filesystem>
#include <string>
#include <string_view>

namespace quillane::platform {

// The path a UTF-8 name names (its bytes as they are on POSIX systems).
std::filesystem::path PathFromUtf8(std::string_view utf8);

// The path's name as UTF-8, for messages and for PathFromUtf8.
std::string PathToUtf8(const std::filesystem::path& path);

// The path's name as UTF-8 in double quotes, for messages: "\"/home/a/b.flv\"".
inline std::string QuotedPath(const std::filesystem::path& path) {
  return "\"" + PathToUtf8(path) + "\"";
}

}  // namespace quillane::platform
