#pragma once

// A file opened by its UTF-8 name through the system's own handle, which only this object holds
// and which never leaves it. What can fail says why as a FileFailure, closing too: a write the
// system still held when the file is closed is a write like any other. On Windows a file open
// for writing may be read, renamed and removed by others meanwhile (a player reads a recording
// while it grows).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileResult.h"

namespace quillane::platform {

class OwnedFile {
 public:
  enum class Mode {
    CreateNew,  // for writing, only if no file of the name exists (checked and made as one step)
    Replace,    // for writing, emptied if it exists
    Read,
  };

  OwnedFile() = default;
  ~OwnedFile();  // closes it; an error at that moment is lost: Close() tells it
  OwnedFile(OwnedFile&& other) noexcept;
  OwnedFile& operator=(OwnedFile&& other) noexcept;
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;

  FileResult Open(std::string_view utf8Path, Mode mode);
  bool IsOpen() const;

  // Writes all of `bytes` at the file's end as this object knows it (where the last Write ended;
  // 0 for a new file).
  FileResult Write(std::string_view bytes);
  // Writes `bytes` at `offset` without moving the end.
  FileResult WriteAt(std::uint64_t offset, std::string_view bytes);
  // Up to `size` bytes from `offset` into `into` (fewer at the end of the file).
  FileResult ReadAt(std::uint64_t offset, std::size_t size, std::string& into) const;
  // Cuts the file to `size` bytes; the end moves there.
  FileResult Truncate(std::uint64_t size);
  // Waits until the system has the file's data on the disk.
  FileResult Sync();
  // Asks the system to begin writing what was written so far to the disk, without waiting, so
  // that a Sync() at the end of a long write has little left to wait for. Nothing where the
  // system has no such request (it then writes out in its own time).
  void StartWriteOut();
  // Whether `utf8Path` still names this very file (it was not removed, nor replaced by another).
  bool StillAt(std::string_view utf8Path) const;
  FileResult Close();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::uint64_t end_ = 0;
};

}  // namespace quillane::platform
