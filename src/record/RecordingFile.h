#pragma once

// A recording's file on disk: written as NAME.part, whole FLV tags only, and renamed to NAME when
// the recording is finished, so that a file under its own name is always a finished one and a
// file cut anywhere still plays. Tags are gathered in a bounded buffer and written out at tag
// boundaries, at least once a second; a write that fails leaves the file at the last boundary
// that reached the disk whole.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace quillane {

class RecordingFile {
 public:
  using Clock = std::chrono::steady_clock;

  // Bytes gathered before they are written out.
  static constexpr std::size_t kBufferSize = 1024 * 1024;
  // The longest a tag waits in the buffer: what a sudden power loss may take.
  static constexpr Clock::duration kFlushEvery = std::chrono::seconds(1);

  // What to do when TARGET.part exists already.
  enum class Creation { Replace, OnlyNew };

  // Opens TARGET.part for writing. Check Error() afterwards; with OnlyNew, NameTaken() tells
  // whether it failed because the .part exists (another recording's, left as it is).
  explicit RecordingFile(std::filesystem::path target, Creation creation = Creation::Replace);
  ~RecordingFile();  // an unfinished file is left as it is, under its .part name
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& PartPath() const { return part_; }

  // False once a write has failed, or the file could not be opened; Error() says why.
  bool Good() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  bool NameTaken() const { return nameTaken_; }

  // Appends bytes that end at a tag boundary (the file header, or one whole tag).
  bool Append(std::string_view bytes);
  // Appends a whole tag of `type` at `time` (ms) with `data`.
  bool AppendTag(std::uint8_t type, std::int64_t time, std::string_view data);
  // Overwrites bytes already written, at `offset`; they must not change the file's length.
  bool Overwrite(std::uint64_t offset, std::string_view bytes);

  // The size of the file once everything appended is written: where the next tag begins.
  std::uint64_t Size() const { return written_ + buffer_.size(); }
  // Whether anything has been appended.
  bool Empty() const { return Size() == 0; }

  // Writes out what is buffered, forces it to the disk, closes the file and renames it to the
  // target (replacing a file of that name). After a failed write, what reached the disk is kept
  // and renamed all the same; Error() still names the failed write. False when the file could
  // not be closed or renamed (Error() says why).
  bool Finish();
  // Closes and removes the .part file: nothing worth keeping arrived.
  void Discard();

 private:
  bool Flush();
  void Fail(const std::string& what, int error);
  void Close();

  std::filesystem::path target_;
  std::filesystem::path part_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  std::uint64_t written_ = 0;  // bytes that reached the file
  Clock::time_point flushed_;
  std::string error_;
  bool nameTaken_ = false;
};

}  // namespace quillane
