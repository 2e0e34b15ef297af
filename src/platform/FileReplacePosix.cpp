#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/FileReplace.h"

namespace quillane::platform {

FileOutcome RenameOver(std::string_view from, std::string_view to) {
  if (std::rename(std::string(from).c_str(), std::string(to).c_str()) == 0) return {true, {}};
  return {false, std::strerror(errno)};
}

}  // namespace quillane::platform
