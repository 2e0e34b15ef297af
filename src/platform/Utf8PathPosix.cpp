/*
 * On POSIX a path's name is its bytes, so both conversions copy them unchanged, with no UTF-8
 * check.
 */
#include "platform/Utf8Path.h"

namespace quillane::platform {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::string(utf8));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  return path.string();
}

}  // namespace quillane::platform
