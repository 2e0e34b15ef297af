#include "platform/FileSync.h"

namespace quillane::platform {

FileResult SyncFolder(std::string_view) {
  return std::nullopt;
}

}  // namespace quillane::platform
