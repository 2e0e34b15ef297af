/*
 * Keeps the lock as an exclusive LockFileEx lock on one distant byte of a file only this object
 * holds open: Take opens or makes it and locks, SetNote rewrites it from the start, Release
 * unlocks and closes. ReadLockNote reads through a handle of its own.
 */
#include <windows.h>

#include "platform/FileLock.h"
#include "platform/SystemFileFailure.h"
#include "platform/WideText.h"

namespace quillane::platform {
namespace {

HANDLE Handle(void* handle) {
  return static_cast<HANDLE>(handle);
}

// The byte locked lies far past what is written in the file, so that others may read the note
// while the lock is held (a locked range cannot be read on Windows).
OVERLAPPED LockedByte() {
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;
  return at;
}

}  // namespace

FileLock::~FileLock() {
  Release();
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(other.handle_) {
  other.handle_ = nullptr;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

FileResult FileLock::Take(std::string_view utf8Path, Wait wait) {
  Release();
  // OPEN_ALWAYS makes the file when missing; sharing read, write and delete lets others read the
  // note and remove or rename the file meanwhile.
  const HANDLE handle = CreateFileW(Widen(utf8Path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastFileFailure();
  OVERLAPPED at = LockedByte();
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait == Wait::No ? LOCKFILE_FAIL_IMMEDIATELY : 0);
  // One byte at the offset from LockedByte; with LOCKFILE_FAIL_IMMEDIATELY a held lock makes the
  // call fail at once instead of waiting.
  if (!LockFileEx(handle, flags, 0, 1, 0, &at)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    // Both codes are reported as InUse, another process holding the byte.
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
      return FileFailure{FileProblem::InUse, "it is taken"};
    }
    return SystemFileFailure(error);
  }
  handle_ = handle;
  return std::nullopt;
}

bool FileLock::Held() const {
  return handle_ != nullptr;
}

FileResult FileLock::SetNote(std::string_view text) {
  if (handle_ == nullptr) return FileFailure{FileProblem::Other, "the lock is not held"};
  LARGE_INTEGER start{};
  // Moving to the start and setting the end there empties the file before the note is written.
  if (!SetFilePointerEx(Handle(handle_), start, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(Handle(handle_))) {
    return LastFileFailure();
  }
  DWORD wrote = 0;
  // A single WriteFile; writing fewer bytes than the note counts as a failure.
  if (!WriteFile(Handle(handle_), text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) ||
      wrote != text.size()) {
    return LastFileFailure();
  }
  return std::nullopt;
}

void FileLock::Release() {
  if (handle_ == nullptr) return;
  OVERLAPPED at = LockedByte();
  UnlockFileEx(Handle(handle_), 0, 1, 0, &at);
  CloseHandle(Handle(handle_));
  handle_ = nullptr;
}

std::string ReadLockNote(std::string_view utf8Path) {
  const HANDLE handle = CreateFileW(Widen(utf8Path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  // At most 256 bytes of the note are read.
  std::string note(256, '\0');
  DWORD got = 0;
  if (!ReadFile(handle, note.data(), static_cast<DWORD>(note.size()), &got, nullptr)) got = 0;
  CloseHandle(handle);
  note.resize(got);
  return note;
}

}  // namespace quillane::platform
