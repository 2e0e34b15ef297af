/*
 * Opens files by their UTF-8 names through fopen, or makes one through open with O_EXCL and wraps
 * the descriptor in a FILE.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/FileOpen.h"

namespace quillane::platform {

File OpenFile(std::string_view utf8Path, const char* mode) {
  return File(std::fopen(std::string(utf8Path).c_str(), mode));
}

File CreateNewFile(std::string_view utf8Path) {
  const int fd = open(std::string(utf8Path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd == -1) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  // The descriptor is closed and errno restored, so the caller sees why fdopen failed.
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return File(file);
}

}  // namespace quillane::platform
