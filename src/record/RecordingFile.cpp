#include "record/RecordingFile.h"

#include <system_error>
#include <thread>

#include "platform/FileReplace.h"
#include "platform/FileSync.h"
#include "platform/Utf8Path.h"
#include "record/FileNameTemplate.h"
#include "record/FlvFormat.h"

namespace quillane {
namespace {

using platform::FileProblem;
using platform::FileResult;
using platform::OwnedFile;

constexpr int kPartNameTries = 100;
constexpr std::size_t kCopyPiece = 1024 * 1024;
constexpr auto kRenameRetryEvery = std::chrono::milliseconds(250);

// TARGET.part, then TARGET.2.part, TARGET.3.part, ...
std::filesystem::path PartName(const std::filesystem::path& target, int n) {
  std::filesystem::path part = target;
  part += n == 1 ? ".part" : "." + std::to_string(n) + ".part";
  return part;
}

void MakeFolder(const std::filesystem::path& file) {
  if (!file.has_parent_path()) return;
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
}

void SyncFolderOf(const std::filesystem::path& file) {
  platform::SyncFolder(platform::PathToUtf8(file.parent_path()));
}

// Makes a new .part for `target`: only TARGET.part for Free (someone else's is left alone), the
// first free numbered one for Replace. `taken` tells that Free found TARGET.part there.
FileResult MakePart(const std::filesystem::path& target, RecordingFile::FinalName finalName,
                    OwnedFile& file, std::filesystem::path& part, bool& taken) {
  const int tries = finalName == RecordingFile::FinalName::Free ? 1 : kPartNameTries;
  FileResult result;
  for (int n = 1; n <= tries; ++n) {
    part = PartName(target, n);
    result = file.Open(platform::PathToUtf8(part), OwnedFile::Mode::CreateNew);
    if (!result || result->problem != FileProblem::NameTaken) break;
  }
  taken = result && result->problem == FileProblem::NameTaken;
  if (!result) SyncFolderOf(part);
  return result;
}

}  // namespace

RecordingFile::RecordingFile(std::filesystem::path target, FinalName finalName, NoticeSink notices)
    : target_(std::move(target)),
      finalName_(finalName),
      notices_(std::move(notices)),
      flushed_(Clock::now()),
      synced_(flushed_) {
  if (const FileResult failed = MakePart(target_, finalName_, file_, part_, nameTaken_)) {
    Fail("cannot write", *failed);
  }
}

RecordingFile::~RecordingFile() {
  if (file_.IsOpen()) {
    Flush();
    file_.Close();
  }
}

void RecordingFile::Fail(const std::string& what, const platform::FileFailure& failure) {
  if (error_.empty()) error_ = what + " " + platform::QuotedPath(part_) + ": " + failure.reason;
}

void RecordingFile::Tell(FileNotice notice) const {
  if (notices_) notices_(notice);
}

bool RecordingFile::Flush() {
  if (buffer_.empty() || !Good()) return Good();
  if (const FileResult failed = file_.Write(buffer_)) {
    Fail("cannot write", *failed);
    // Part of the buffer may have reached the file: cut it back to the last whole tag, and keep
    // what is there.
    file_.Truncate(written_);
    file_.Sync();
    buffer_.clear();
    return false;
  }
  written_ += buffer_.size();
  buffer_.clear();
  flushed_ = Clock::now();
  Maintain(flushed_);
  return Good();
}

// After a write: the file must still be where it is written, and what was written reaches the
// disk every few seconds.
void RecordingFile::Maintain(Clock::time_point now) {
  if (!file_.StillAt(platform::PathToUtf8(part_)) && !Restore()) return;
  if (now - synced_ < kSyncEvery) return;
  synced_ = now;
  if (const FileResult failed = file_.Sync()) Fail("cannot write", *failed);
}

// The file was removed or moved (its folder with it, say): what the open file holds is written
// again under its name, folders made again, and writing goes on there.
bool RecordingFile::Restore() {
  MakeFolder(part_);
  OwnedFile fresh;
  std::filesystem::path part;
  bool taken = false;
  if (const FileResult failed = MakePart(target_, FinalName::Replace, fresh, part, taken)) {
    Fail("cannot write again the file that was removed,", *failed);
    return false;
  }
  std::string piece;
  for (std::uint64_t at = 0; at < written_; at += piece.size()) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyPiece, written_ - at));
    FileResult failed = file_.ReadAt(at, size, piece);
    if (!failed && piece.size() != size)
      failed = platform::FileFailure{FileProblem::Other, "short read"};
    if (!failed) failed = fresh.Write(piece);
    if (failed) {
      fresh.Close();
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
      Fail("cannot write again the file that was removed,", *failed);
      return false;
    }
    if (piece.empty()) break;
  }
  fresh.Sync();
  file_.Close();
  file_ = std::move(fresh);
  part_ = std::move(part);
  synced_ = Clock::now();
  Tell({FileNotice::Kind::Restored, part_, {}});
  return true;
}

bool RecordingFile::Append(std::string_view bytes) {
  if (!Good()) return false;
  if (buffer_.size() + bytes.size() > kBufferSize && !Flush()) return false;
  buffer_.append(bytes);
  // A unit larger than the buffer goes out at once rather than growing it.
  if (buffer_.size() >= kBufferSize || Clock::now() - flushed_ >= kFlushEvery) return Flush();
  return true;
}

bool RecordingFile::AppendTag(std::uint8_t type, std::int64_t time, std::string_view data) {
  if (!Good()) return false;
  const std::size_t size = flv::kTagHeaderSize + data.size() + flv::kPreviousTagSizeBytes;
  if (buffer_.size() + size > kBufferSize && !Flush()) return false;
  char header[flv::kTagHeaderSize];
  flv::PutTagHeader(header, type, static_cast<std::uint32_t>(data.size()),
                    static_cast<std::uint32_t>(time));
  char previous[flv::kPreviousTagSizeBytes];
  flv::PutUint32(previous, static_cast<std::uint32_t>(flv::kTagHeaderSize + data.size()));
  buffer_.append(header, sizeof header);
  buffer_.append(data);
  buffer_.append(previous, sizeof previous);
  if (buffer_.size() >= kBufferSize || Clock::now() - flushed_ >= kFlushEvery) return Flush();
  return true;
}

bool RecordingFile::Overwrite(std::uint64_t offset, std::string_view bytes) {
  if (!Good() || offset + bytes.size() > Size()) return false;
  // The part still in the buffer changes there; the part on disk is written in place.
  if (offset + bytes.size() > written_) {
    const std::uint64_t from = std::max(offset, written_);
    const std::size_t skip = static_cast<std::size_t>(from - offset);
    buffer_.replace(static_cast<std::size_t>(from - written_), bytes.size() - skip,
                    bytes.substr(skip));
    bytes = bytes.substr(0, skip);
  }
  if (bytes.empty()) return true;
  if (const FileResult failed = file_.WriteAt(offset, bytes)) {
    Fail("cannot write", *failed);
    return false;
  }
  return true;
}

bool RecordingFile::Finish() {
  if (file_.IsOpen()) {
    if (Good()) {
      Flush();
      // Checked here too: the last second may not have been written out yet.
      if (Good()) Maintain(Clock::now());
    }
    if (const FileResult failed = file_.Sync()) Fail("cannot write", *failed);
    if (const FileResult failed = file_.Close()) Fail("cannot write", *failed);
  }
  const bool named = Rename();
  SyncFolderOf(target_);
  return named;
}

// The .part gets its name: never over a file that appeared meanwhile unless it is to be
// replaced; a program that holds the file (a player, on Windows) is waited for a while.
bool RecordingFile::Rename() {
  const std::string from = platform::PathToUtf8(part_);
  const Clock::time_point giveUpAt = Clock::now() + kRenameRetryFor;
  for (int tries = 0; tries < kPartNameTries;) {
    const std::string to = platform::PathToUtf8(target_);
    const FileResult failed = finalName_ == FinalName::Replace
                                  ? platform::RenameOver(from, to)
                                  : platform::RenameWithoutReplacing(from, to);
    if (!failed) return true;
    if (failed->problem == FileProblem::NameTaken) {
      target_ = FreeName(target_);
      ++tries;
      continue;
    }
    if (failed->problem == FileProblem::InUse && Clock::now() < giveUpAt) {
      std::this_thread::sleep_for(kRenameRetryEvery);
      continue;
    }
    if (failed->problem == FileProblem::InUse) {
      Tell({FileNotice::Kind::KeptAsPart, part_, failed->reason});
      target_ = part_;
      return true;
    }
    if (error_.empty()) {
      error_ = "cannot rename " + platform::QuotedPath(part_) + " to " +
               platform::QuotedPath(target_) + ": " + failed->reason;
    }
    return false;
  }
  if (error_.empty())
    error_ = "cannot rename " + platform::QuotedPath(part_) + ": every free name is taken";
  return false;
}

void RecordingFile::Discard() {
  file_.Close();
  std::error_code ignored;
  std::filesystem::remove(part_, ignored);
}

}  // namespace quillane
