#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/FileSync.h"
#include "platform/SystemFileFailure.h"

namespace quillane::platform {

FileResult SyncFolder(std::string_view utf8Folder) {
  const std::string folder = utf8Folder.empty() ? std::string(".") : std::string(utf8Folder);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastFileFailure();
  FileResult result;
  // Some file systems take no sync of a folder; their entries are safe as they are.
  if (::fsync(fd) != 0 && errno != EINVAL) result = LastFileFailure();
  ::close(fd);
  return result;
}

FileResult SyncFile(std::string_view utf8Path) {
  const int fd = ::open(std::string(utf8Path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LastFileFailure();
  FileResult result;
  if (::fsync(fd) != 0) result = LastFileFailure();
  ::close(fd);
  return result;
}

}  // namespace quillane::platform
