/*
 * Wraps a Windows file handle so that it is closed exactly once: on destruction, on
 * move-assignment over it, or by Close. Open resets the object. Write appends at end_, a position
 * the object keeps itself and that Truncate moves. WriteAt and ReadAt go to explicit offsets
 * through OVERLAPPED positions rather than a shared file pointer. Failures come back as FileResult
 * values built from the system's error code.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/OwnedFile.h"
#include "platform/SystemFileFailure.h"
#include "platform/WideText.h"

namespace quillane::platform {
namespace {

HANDLE Handle(void* handle) {
  return static_cast<HANDLE>(handle);
}

// Splits a 64-bit offset into the two 32-bit halves OVERLAPPED holds: 0x100000010 gives Offset
// 0x10 and OffsetHigh 1. On a handle opened without overlapped I/O, ReadFile and WriteFile still
// go to that position.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// The volume and the file's number on it, which name one file whatever its path.
bool IdentityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileInformationByHandle(handle, &info) != 0;
}

}  // namespace

OwnedFile::~OwnedFile() {
  if (handle_ != nullptr) CloseHandle(Handle(handle_));
}

OwnedFile::OwnedFile(OwnedFile&& other) noexcept : handle_(other.handle_), end_(other.end_) {
  other.handle_ = nullptr;
}

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) CloseHandle(Handle(handle_));
    handle_ = other.handle_;
    end_ = other.end_;
    other.handle_ = nullptr;
  }
  return *this;
}

// Any handle held before is closed and end_ reset first, so a failed Open leaves the object
// closed. After a successful one, Write starts at offset 0 whatever the file already holds.
FileResult OwnedFile::Open(std::string_view utf8Path, Mode mode) {
  if (handle_ != nullptr) CloseHandle(Handle(handle_));
  handle_ = nullptr;
  end_ = 0;
  const bool read = mode == Mode::Read;
  const DWORD access = read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // Others may read, write, rename and remove it meanwhile, as a POSIX system lets them.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // CreateNew fails if the name exists, Replace empties or makes the file, and any other mode
  // opens an existing file only.
  const DWORD disposition = mode == Mode::CreateNew ? CREATE_NEW
                            : mode == Mode::Replace ? CREATE_ALWAYS
                                                    : OPEN_EXISTING;
  const HANDLE handle = CreateFileW(Widen(utf8Path).c_str(), access, share, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastFileFailure();
  handle_ = handle;
  return std::nullopt;
}

bool OwnedFile::IsOpen() const {
  return handle_ != nullptr;
}

FileResult OwnedFile::Write(std::string_view bytes) {
  if (const FileResult failed = WriteAt(end_, bytes)) return failed;
  end_ += bytes.size();
  return std::nullopt;
}

FileResult OwnedFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a DWORD count, so at most 1 GiB goes per call: 3 GiB is written in three
    // calls.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    OVERLAPPED at = At(offset);
    DWORD wrote = 0;
    if (!WriteFile(Handle(handle_), bytes.data(), chunk, &wrote, &at)) return LastFileFailure();
    // A write that took nothing is reported as a full disk rather than retried forever.
    if (wrote == 0) return SystemFileFailure(ERROR_DISK_FULL);
    bytes.remove_prefix(wrote);
    offset += wrote;
  }
  return std::nullopt;
}

// into ends holding only the bytes actually read: with a 10-byte file, ReadAt(4, 100, into) leaves
// 6 bytes and reports no failure.
FileResult OwnedFile::ReadAt(std::uint64_t offset, std::size_t size, std::string& into) const {
  into.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
    OVERLAPPED at = At(offset + got);
    DWORD read = 0;
    if (!ReadFile(Handle(handle_), into.data() + got, chunk, &read, &at)) {
      const DWORD error = GetLastError();
      // Reading at or past the end with an offset fails with ERROR_HANDLE_EOF; that is the end of
      // the data, not a failure.
      if (error == ERROR_HANDLE_EOF) break;
      into.resize(got);
      return SystemFileFailure(error);
    }
    if (read == 0) break;
    got += read;
  }
  into.resize(got);
  return std::nullopt;
}

// Grows or shrinks the file and moves end_ to size, so the next Write appends at the new end.
FileResult OwnedFile::Truncate(std::uint64_t size) {
  FILE_END_OF_FILE_INFO info{};
  info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(Handle(handle_), FileEndOfFileInfo, &info, sizeof info)) {
    return LastFileFailure();
  }
  end_ = size;
  return std::nullopt;
}

FileResult OwnedFile::Sync() {
  if (!FlushFileBuffers(Handle(handle_))) return LastFileFailure();
  return std::nullopt;
}

void OwnedFile::StartWriteOut() {
  // Windows writes out in its own time; FlushFileBuffers would wait.
}

// False when the file is waiting to be removed, its identity cannot be read, the path opens
// nothing, or the path opens another file. A failed read of the standard info alone does not end
// the check.
bool OwnedFile::StillAt(std::string_view utf8Path) const {
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(Handle(handle_), FileStandardInfo, &standard, sizeof standard) &&
      standard.DeletePending) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION open{};
  if (!IdentityOf(Handle(handle_), open)) return false;
  const HANDLE named = CreateFileW(Widen(utf8Path).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION there{};
  const bool same =
      IdentityOf(named, there) && open.dwVolumeSerialNumber == there.dwVolumeSerialNumber &&
      open.nFileIndexHigh == there.nFileIndexHigh && open.nFileIndexLow == there.nFileIndexLow;
  CloseHandle(named);
  return same;
}

// handle_ is cleared before CloseHandle, so a failed close is reported once and the destructor
// does not try it again.
FileResult OwnedFile::Close() {
  if (handle_ == nullptr) return std::nullopt;
  const HANDLE handle = Handle(handle_);
  handle_ = nullptr;
  if (!CloseHandle(handle)) return LastFileFailure();
  return std::nullopt;
}

}  // namespace quillane::platform
