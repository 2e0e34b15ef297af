#include <string>

#include "platform/FileOpen.h"

namespace quillane::platform {

File OpenFile(std::string_view utf8Path, const char* mode) {
  return File(std::fopen(std::string(utf8Path).c_str(), mode));
}

}  // namespace quillane::platform
