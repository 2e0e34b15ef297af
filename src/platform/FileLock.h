#pragma once

// A lock held on a file of its own between processes on one machine (flock on POSIX systems,
// LockFileEx on Windows): while one process holds it, another that asks waits for it or is told
// it is taken. The system lets it go when the process ends however it ends, so a crash never
// leaves a lock behind. The file itself stays; what is written in it (who holds the lock, say)
// can be read by others meanwhile.

#include <string>
#include <string_view>

#include "platform/FileResult.h"

namespace quillane::platform {

class FileLock {
 public:
  enum class Wait {
    UntilFree,  // block until the lock is free
    No,         // fail at once, FileProblem::InUse, when another holds it
  };

  FileLock() = default;
  ~FileLock();  // lets it go
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens (making it when missing) the file and takes the lock.
  FileResult Take(std::string_view utf8Path, Wait wait);
  bool Held() const;
  // Writes `text` as the file's whole content, for others to read (ReadLockNote).
  FileResult SetNote(std::string_view text);
  void Release();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// What the holder of the lock at `utf8Path` wrote there; empty when nothing (or no file).
std::string ReadLockNote(std::string_view utf8Path);

}  // namespace quillane::platform
