/*
 * Wraps a descriptor only this object holds, with end_ as its own idea of the file's end: Open
 * sets it to 0, Write appends there through WriteAt and moves it, Truncate sets it. Each read and
 * write gives its offset to pread or pwrite, so the descriptor's position is never used. Close
 * reports the close's error, which the destructor drops.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/OwnedFile.h"
#include "platform/SystemFileFailure.h"

namespace quillane::platform {

OwnedFile::~OwnedFile() {
  if (fd_ >= 0) ::close(fd_);
}

OwnedFile::OwnedFile(OwnedFile&& other) noexcept : fd_(other.fd_), end_(other.end_) {
  other.fd_ = -1;
}

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    end_ = other.end_;
    other.fd_ = -1;
  }
  return *this;
}

FileResult OwnedFile::Open(std::string_view utf8Path, Mode mode) {
  if (fd_ >= 0) ::close(fd_);
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::CreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
    case Mode::Replace:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case Mode::Read:
      flags |= O_RDONLY;
      break;
  }
  fd_ = ::open(std::string(utf8Path).c_str(), flags, 0666);
  // end_ starts at 0 in every mode, even Read, and also when open fails.
  end_ = 0;
  if (fd_ < 0) return LastFileFailure();
  return std::nullopt;
}

bool OwnedFile::IsOpen() const {
  return fd_ >= 0;
}

FileResult OwnedFile::Write(std::string_view bytes) {
  if (const FileResult failed = WriteAt(end_, bytes)) return failed;
  // end_ moves only after every byte was written; a failed Write leaves it where it was.
  end_ += bytes.size();
  return std::nullopt;
}

FileResult OwnedFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return LastFileFailure();
    }
    // pwrite writing nothing is taken as a full disk rather than looped on forever.
    if (wrote == 0) return SystemFileFailure(ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    offset += static_cast<std::uint64_t>(wrote);
  }
  return std::nullopt;
}

FileResult OwnedFile::ReadAt(std::uint64_t offset, std::size_t size, std::string& into) const {
  into.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t read =
        ::pread(fd_, into.data() + got, size - got, static_cast<off_t>(offset + got));
    if (read < 0) {
      if (errno == EINTR) continue;
      into.resize(got);
      return LastFileFailure();
    }
    // 0 bytes read means the end of the file: into is cut to what was read.
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  into.resize(got);
  return std::nullopt;
}

FileResult OwnedFile::Truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return LastFileFailure();
  end_ = size;
  return std::nullopt;
}

FileResult OwnedFile::Sync() {
  if (::fsync(fd_) != 0) return LastFileFailure();
  return std::nullopt;
}

void OwnedFile::StartWriteOut() {
#ifdef __linux__
  ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool OwnedFile::StillAt(std::string_view utf8Path) const {
  struct stat open {};
  struct stat named {};
  // A link count of 0 means the file was removed while open.
  if (::fstat(fd_, &open) != 0 || open.st_nlink == 0) return false;
  if (::stat(std::string(utf8Path).c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

FileResult OwnedFile::Close() {
  if (fd_ < 0) return std::nullopt;
  const int fd = fd_;
  // fd_ is cleared before closing, so a failed close is never followed by a second close of the
  // same number.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return LastFileFailure();
  return std::nullopt;
}

}  // namespace quillane::platform
