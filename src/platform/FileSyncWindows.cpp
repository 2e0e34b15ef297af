#include <windows.h>

#include "platform/FileSync.h"
#include "platform/SystemFileFailure.h"
#include "platform/WideText.h"

namespace quillane::platform {

FileResult SyncFolder(std::string_view) {
  return std::nullopt;
}

// Windows flushes a file's data only through a handle that may write it.
FileResult SyncFile(std::string_view utf8Path) {
  const HANDLE handle = CreateFileW(Widen(utf8Path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastFileFailure();
  FileResult result;
  if (!FlushFileBuffers(handle)) result = LastFileFailure();
  CloseHandle(handle);
  return result;
}

}  // namespace quillane::platform
