#include "record/FlvRepair.h"

#include <system_error>

#include "platform/OwnedFile.h"
#include "platform/Utf8Path.h"
#include "record/FlvFormat.h"

namespace quillane {
namespace {

constexpr std::size_t kReadPiece = 1024 * 1024;
constexpr std::size_t kWholeHeader = flv::kFileHeaderSize + flv::kPreviousTagSizeBytes;

bool IsTagType(unsigned char type) {
  return type == 8 || type == 9 || type == 18;
}

// The file, read by offset. What is read in order goes through one buffer, so that however many
// stretches a broken file falls into, each byte is read about once.
class Input {
 public:
  explicit Input(platform::OwnedFile& file) : file_(file) {}

  // The file's bytes from `at` on, as many as the buffer holds (at most kReadPiece, at least
  // kLeastAhead before the end of the file); empty at the end or when it cannot be read. Valid
  // until the next call.
  std::string_view From(std::uint64_t at) {
    const std::uint64_t bufferEnd = bufferAt_ + buffer_.size();
    const bool held = at >= bufferAt_ && at < bufferEnd;
    if (!held || (bufferEnd - at < kLeastAhead && !bufferAtEnd_)) {
      if (file_.ReadAt(at, kReadPiece, buffer_)) buffer_.clear();
      bufferAt_ = at;
      bufferAtEnd_ = buffer_.size() < kReadPiece;
    }
    return std::string_view(buffer_).substr(at - bufferAt_);
  }

  // Up to `size` bytes from `at`; fewer at the end, none when it cannot be read.
  std::string Read(std::uint64_t at, std::size_t size) const {
    std::string bytes;
    if (file_.ReadAt(at, size, bytes)) bytes.clear();
    return bytes;
  }

  // Whether a tag header that can be believed begins at `at`: a kind of tag, a size within
  // bounds, stream id 0, and the PreviousTagSize after it that matches it; the unit after it, if
  // any, begins like a tag too.
  bool TagStartsAt(std::uint64_t at) const {
    const std::string header = Read(at, flv::kTagHeaderSize);
    if (header.size() < flv::kTagHeaderSize || !IsTagType(static_cast<unsigned char>(header[0])))
      return false;
    if (header[8] != 0 || header[9] != 0 || header[10] != 0) return false;
    const std::uint32_t size = flv::ReadUint24(header, 1);
    if (size == 0 || size > flv::kMaxTagDataSize) return false;
    const std::uint64_t sizeAt = at + flv::kTagHeaderSize + size;
    const std::string after = Read(sizeAt, flv::kPreviousTagSizeBytes + flv::kTagHeaderSize);
    if (after.size() < flv::kPreviousTagSizeBytes ||
        flv::ReadUint32(after, 0) != flv::kTagHeaderSize + size) {
      return false;
    }
    if (after.size() < flv::kPreviousTagSizeBytes + flv::kTagHeaderSize) return true;  // the end
    return IsTagType(static_cast<unsigned char>(after[4])) && after[12] == 0 && after[13] == 0 &&
           after[14] == 0;
  }

  // The first offset at or after `from` where a tag starts; nullopt when none is left.
  std::optional<std::uint64_t> NextTag(std::uint64_t from) {
    for (std::uint64_t at = from;;) {
      const std::string_view piece = From(at);
      if (piece.empty()) return std::nullopt;
      for (std::size_t i = 0; i < piece.size(); ++i) {
        if (!IsTagType(static_cast<unsigned char>(piece[i]))) continue;
        // The stream id's zeros, where the piece holds them, before the file is read again.
        const bool idSeen = i + flv::kTagHeaderSize <= piece.size();
        if (idSeen && (piece[i + 8] != 0 || piece[i + 9] != 0 || piece[i + 10] != 0)) continue;
        if (TagStartsAt(at + i)) return at + i;
      }
      at += piece.size();
    }
  }

 private:
  static constexpr std::size_t kLeastAhead = 64 * 1024;

  platform::OwnedFile& file_;
  std::string buffer_;
  std::uint64_t bufferAt_ = 0;
  bool bufferAtEnd_ = false;
};

}  // namespace

RepairResult RepairFlv(const std::filesystem::path& input, OutputPlan plan) {
  RepairResult result;
  const std::string name = platform::PathToUtf8(input);
  platform::OwnedFile file;
  if (const auto failure = file.Open(name, platform::OwnedFile::Mode::Read)) {
    result.failure = "cannot read " + name + ": " + failure->reason;
    return result;
  }
  Input in(file);
  const std::string found = in.Read(0, kWholeHeader);
  if (found.size() < kWholeHeader || found.compare(0, 3, "FLV") != 0) {
    result.failure = name + " is not an FLV file";
    return result;
  }
  // Each stretch begins with a header as it should be, with the file's flags (which tracks it
  // says it has): a wrong size field or PreviousTagSize in the file's own is mended too.
  std::string header = flv::FileHeader();
  header[4] = found[4];
  // Where the tags begin: after the header the file's size field names, when that is believable.
  const std::uint32_t headerSize = flv::ReadUint32(found, 5);
  const std::uint64_t tagsAt = headerSize >= flv::kFileHeaderSize && headerSize <= 1024
                                   ? headerSize + flv::kPreviousTagSizeBytes
                                   : kWholeHeader;

  RecordingOutput output(std::move(plan));
  if (!output.Good()) {
    result.failure = output.Error();
    return result;
  }
  ContinuousFlv stream([&](std::string_view bytes) { return output.WriteHeader(bytes); },
                       [&](const JoinedTag& tag) {
                         result.report.hadMetadata = result.report.hadMetadata || tag.metadata;
                         return output.WriteTag(tag);
                       });

  // Each stretch of readable tags is fed as a connection of its own: the file header, then the
  // tags from `start` on.
  std::uint64_t start = tagsAt;
  for (;;) {
    stream.BeginConnection();
    stream.Feed(std::string_view(header).substr(0, kWholeHeader));
    // The file offset of the stretch's stream's first byte.
    const std::uint64_t base = start - kWholeHeader;
    std::uint64_t at = start;
    bool broken = false;
    for (std::string_view piece; !broken; at += piece.size()) {
      piece = in.From(at);
      if (piece.empty()) break;
      broken = !stream.Feed(piece);
    }
    if (!output.Good()) break;
    // Where its readable tags end: never before the stretch began, so that the search below
    // always moves on.
    const std::uint64_t readTo = std::max(start, base + stream.ConnectionBytesRead());
    if (!broken && stream.ConnectionBytesPending() == 0) break;  // read to the end
    // Broken, or a unit still unfinished at the end (a garbage size may claim more than is
    // left): tags may follow further on.
    const std::optional<std::uint64_t> next = in.NextTag(readTo + 1);
    if (!next) {
      std::error_code unknown;
      const std::uintmax_t size = std::filesystem::file_size(input, unknown);
      if (!unknown && size > readTo) result.report.unreadableTail = size - readTo;
      break;
    }
    result.report.bytesSkipped += *next - readTo;
    ++result.report.placesSkipped;
    start = *next;
  }

  result.report.breaksClosed = stream.Time().Breaks();
  result.report.dropped = stream.Dropped();
  output.Finish();
  result.files = output.FinishedFiles();
  if (!output.Good()) {
    result.failure = output.Error();
  } else if (result.files.empty()) {
    result.failure = name + " holds no frame that can be read";
  }
  return result;
}

}  // namespace quillane
