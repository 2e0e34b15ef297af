#pragma once

// A recording's file on disk: written as NAME.part, whole FLV tags only, and renamed to NAME when
// the recording is finished, so that a file under its own name is always a finished one and a
// file cut anywhere still plays. Tags are gathered in a bounded buffer and written out at tag
// boundaries at least once a second, and forced to the disk every few seconds, so that a power
// loss costs seconds, not the recording. Each time it is written out, the file checks that its
// name still names it: when the file (or its folder) was removed or moved meanwhile, it is written
// again under the same name from what the open file holds, and the recording goes on. A write
// that fails leaves the file at the last boundary that reached the disk whole.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/OwnedFile.h"
#include "record/RecordingEvents.h"

namespace quillane {

class RecordingFile {
 public:
  using Clock = std::chrono::steady_clock;
  using NoticeSink = std::function<void(const FileNotice&)>;

  // Bytes gathered before they are written out.
  static constexpr std::size_t kBufferSize = 1024 * 1024;
  // The longest a tag waits in the buffer; the file's place is checked as often.
  static constexpr Clock::duration kFlushEvery = std::chrono::seconds(1);
  // How often what was written is forced to the disk: what a power loss may take.
  static constexpr Clock::duration kSyncEvery = std::chrono::seconds(3);
  // How long a rename refused because another program holds the file is tried again.
  static constexpr Clock::duration kRenameRetryFor = std::chrono::seconds(10);

  // At the end: whether a file that appeared under the target's name meanwhile is replaced, or
  // the next free name ("NAME (2).EXT") is taken instead.
  enum class FinalName { Free, Replace };

  // Makes TARGET.part, only where no file of that name is. With Free, NameTaken() tells when one
  // is (another recording's, left as it is), so that the caller takes another name; with Replace
  // the first free of TARGET.2.part, TARGET.3.part, ... is taken instead. Check Good().
  RecordingFile(std::filesystem::path target, FinalName finalName, NoticeSink notices = nullptr);
  ~RecordingFile();  // an unfinished file is left as it is, under its .part name
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // The name it gets when finished (after Finish(), the name it got).
  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& PartPath() const { return part_; }

  // False once a write has failed, or the file could not be made; Error() says why.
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
  bool Empty() const { return Size() == 0; }

  // Writes out what is buffered, forces it to the disk, closes the file and gives it its name:
  // the target, or with FinalName::Free the next free name when the target appeared meanwhile;
  // when another program holds it past kRenameRetryFor, it keeps its .part name (a notice says
  // so). After a failed write, what reached the disk is kept and renamed all the same; Error()
  // still names the failed write. True when the file is kept under a name (Target()).
  bool Finish();
  // Closes and removes the .part file: nothing worth keeping arrived.
  void Discard();

 private:
  bool Flush();
  void Maintain(Clock::time_point now);
  bool Restore();
  bool Rename();
  void Fail(const std::string& what, const platform::FileFailure& failure);
  void Tell(FileNotice notice) const;

  std::filesystem::path target_;
  std::filesystem::path part_;
  FinalName finalName_;
  NoticeSink notices_;
  platform::OwnedFile file_;
  std::string buffer_;
  std::uint64_t written_ = 0;  // bytes that reached the file
  Clock::time_point flushed_;
  Clock::time_point synced_;
  std::string error_;
  bool nameTaken_ = false;
};

}  // namespace quillane
