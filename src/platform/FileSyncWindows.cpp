#include <io.h>

#include "platform/FileSync.h"

namespace quillane::platform {

bool SyncToDisk(std::FILE* file) {
  return std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
}

FileResult SyncFolder(std::string_view) {
  return std::nullopt;
}

}  // namespace quillane::platform
