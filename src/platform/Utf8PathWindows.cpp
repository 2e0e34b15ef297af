/*
 * On Windows a path's native form is UTF-16, so both conversions go through Widen and Narrow.
 */
#include "platform/Utf8Path.h"
#include "platform/WideText.h"

namespace quillane::platform {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(Widen(utf8));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  return Narrow(path.native());
}

}  // namespace quillane::platform
