#include "record/RecordingFile.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <system_error>

#include "platform/FileOpen.h"
#include "platform/FileReplace.h"
#include "platform/FileSync.h"
#include "platform/Utf8Path.h"
#include "record/FlvFormat.h"

namespace quillane {
namespace {

std::string Quoted(const std::filesystem::path& path) {
  return "\"" + platform::PathToUtf8(path) + "\"";
}

}  // namespace

RecordingFile::RecordingFile(std::filesystem::path target, Creation creation)
    : target_(std::move(target)), flushed_(Clock::now()) {
  part_ = target_;
  part_ += ".part";
  const std::string name = platform::PathToUtf8(part_);
  file_ = (creation == Creation::OnlyNew ? platform::CreateNewFile(name)
                                         : platform::OpenFile(name, "wb"))
              .release();
  if (file_ == nullptr) {
    nameTaken_ = creation == Creation::OnlyNew && errno == EEXIST;
    error_ = "cannot write " + Quoted(part_) + ": " + std::strerror(errno);
    return;
  }
}

RecordingFile::~RecordingFile() {
  if (file_ != nullptr) {
    Flush();
    Close();
  }
}

void RecordingFile::Fail(const std::string& what, int error) {
  if (error_.empty()) error_ = what + " " + Quoted(part_) + ": " + std::strerror(error);
}

void RecordingFile::Close() {
  if (file_ == nullptr) return;
  if (std::fclose(file_) != 0) Fail("cannot write", errno);
  file_ = nullptr;
}

bool RecordingFile::Flush() {
  if (buffer_.empty() || !Good()) return Good();
  const bool whole = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size() &&
                     std::fflush(file_) == 0;
  if (!whole) {
    const int error = errno;
    Fail("cannot write", error);
    // Part of the buffer may have reached the file: cut it back to the last whole tag.
    Close();
    std::error_code ignored;
    std::filesystem::resize_file(part_, written_, ignored);
    buffer_.clear();
    return false;
  }
  written_ += buffer_.size();
  buffer_.clear();
  flushed_ = Clock::now();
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
  const bool ok = std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 &&
                  std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() &&
                  std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_END) == 0;
  if (!ok) Fail("cannot write", errno);
  return ok;
}

bool RecordingFile::Finish() {
  if (file_ != nullptr) {
    Flush();
    if (file_ != nullptr) {
      if (!platform::SyncToDisk(file_)) Fail("cannot write", errno);
      Close();
    }
  }
  std::error_code renamed;
  std::filesystem::rename(part_, target_, renamed);
  if (renamed) {
    error_ = "cannot rename " + Quoted(part_) + " to " + Quoted(target_) + ": " + renamed.message();
    return false;
  }
  return true;
}

void RecordingFile::Discard() {
  Close();
  std::error_code ignored;
  std::filesystem::remove(part_, ignored);
}

}  // namespace quillane
