/*
 * Keeps the lock as an exclusive flock on a descriptor only this object holds: Take opens and
 * locks, SetNote rewrites the file through it, and Release or the destructor closes it, letting
 * the lock go. ReadLockNote opens the file on its own, read-only.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileLock.h"
#include "platform/SystemFileFailure.h"

namespace quillane::platform {

FileLock::~FileLock() {
  Release();
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileResult FileLock::Take(std::string_view utf8Path, Wait wait) {
  // Any lock held is let go first.
  Release();
  const std::string path(utf8Path);
  // O_CLOEXEC keeps a started program from inheriting the descriptor and with it the lock.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return LastFileFailure();
  const int how = wait == Wait::No ? LOCK_EX | LOCK_NB : LOCK_EX;
  int locked = 0;
  // A blocking wait cut short by a signal is asked again.
  while ((locked = ::flock(fd, how)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return FileFailure{FileProblem::InUse, "it is taken"};
    return SystemFileFailure(static_cast<unsigned long>(error));
  }
  fd_ = fd;
  return std::nullopt;
}

bool FileLock::Held() const {
  return fd_ >= 0;
}

FileResult FileLock::SetNote(std::string_view text) {
  if (fd_ < 0) return FileFailure{FileProblem::Other, "the lock is not held"};
  // Truncating and then writing from offset 0 replaces the whole note; a reader in between may
  // find it empty or short.
  if (::ftruncate(fd_, 0) != 0) return LastFileFailure();
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote =
        ::pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return LastFileFailure();
    done += static_cast<std::size_t>(wrote);
  }
  return std::nullopt;
}

void FileLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // the lock goes with the last descriptor of its open file
  fd_ = -1;
}

std::string ReadLockNote(std::string_view utf8Path) {
  const std::string path(utf8Path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  // Only the first 256 bytes of a note are read, in one pread.
  std::string note(256, '\0');
  const ssize_t got = ::pread(fd, note.data(), note.size(), 0);
  ::close(fd);
  note.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return note;
}

}  // namespace quillane::platform
