/*
 * Makes the private file with O_CREAT, O_EXCL and mode 0600 in a single open call, writes all the
 * bytes, then forces them to disk before closing.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/PrivateFile.h"

namespace quillane::platform {

std::optional<std::string> WritePrivateFile(const std::filesystem::path& path,
                                            std::string_view bytes) {
  // O_EXCL makes the call fail when anything, a symbolic link included, is already at the path.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) return path.string() + ": " + std::strerror(errno);
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(file, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    // A failed or empty write removes the half-made file, so nothing partial stays at the path.
    if (wrote <= 0) {
      const std::string why = std::strerror(errno);
      ::close(file);
      ::unlink(path.c_str());
      return path.string() + ": " + why;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  if (::fsync(file) != 0 || ::close(file) != 0) return path.string() + ": not written to the disk";
  return std::nullopt;
}

}  // namespace quillane::platform
