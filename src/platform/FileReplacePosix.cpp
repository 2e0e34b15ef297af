#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/FileReplace.h"
#include "platform/SystemFileFailure.h"

namespace quillane::platform {

FileResult RenameOver(std::string_view from, std::string_view to) {
  if (std::rename(std::string(from).c_str(), std::string(to).c_str()) == 0) return std::nullopt;
  return LastFileFailure();
}

FileResult RenameWithoutReplacing(std::string_view from, std::string_view to) {
  const std::string source(from);
  const std::string target(to);
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return std::nullopt;
  }
  if (errno != EINVAL && errno != ENOSYS) return LastFileFailure();
  // A file system without an exclusive rename: a hard link is made only where no name is, and
  // then the old name goes.
  if (::link(source.c_str(), target.c_str()) == 0) {
    ::unlink(source.c_str());
    return std::nullopt;
  }
  if (errno == EEXIST) return LastFileFailure();
  // Nor hard links (a FAT drive): look, then rename; another program could come between the two.
  struct stat there {};
  if (::stat(target.c_str(), &there) == 0) return SystemFileFailure(EEXIST);
  if (std::rename(source.c_str(), target.c_str()) != 0) return LastFileFailure();
  return std::nullopt;
}

}  // namespace quillane::platform
