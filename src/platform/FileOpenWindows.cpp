#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/FileOpen.h"
#include "platform/WideText.h"

namespace quillane::platform {

File OpenFile(std::string_view utf8Path, const char* mode) {
  return File(_wfopen(Widen(utf8Path).c_str(), Widen(mode).c_str()));
}

// Through a descriptor: the C runtime's fopen takes no "x" in every version Windows ships.
File CreateNewFile(std::string_view utf8Path) {
  const int fd =
      _wopen(Widen(utf8Path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
             _S_IREAD | _S_IWRITE);
  if (fd == -1) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    _close(fd);
    errno = error;
  }
  return File(file);
}

}  // namespace quillane::platform
