#include "record/FlvReader.h"

#include <algorithm>

#include "record/FlvFormat.h"

namespace quillane {
namespace {

constexpr std::string_view kSignature = "FLV";
constexpr std::size_t kWholeFileHeader = flv::kFileHeaderSize + flv::kPreviousTagSizeBytes;
// How many bytes of a unit tell its size: the file header's size field, a tag's data size.
constexpr std::size_t kFileHeaderSizeKnownAt = flv::kFileHeaderSize;
constexpr std::size_t kTagSizeKnownAt = 4;

// The whole type byte: its two reserved bits and the filter (encryption) bit must be clear.
bool IsKnownTagType(std::uint8_t type) {
  return type == static_cast<std::uint8_t>(flv::TagType::Audio) ||
         type == static_cast<std::uint8_t>(flv::TagType::Video) ||
         type == static_cast<std::uint8_t>(flv::TagType::Script);
}

}  // namespace

FlvReader::FlvReader(HeaderSink header, TagSink tag)
    : header_(std::move(header)), tag_(std::move(tag)) {}

// The size of the unit that starts with `start`; 0 while its first bytes do not tell yet. Sets
// problem_ as soon as they show that the stream is no FLV (a page of HTML is no stream) or that
// the unit is too large to take.
std::size_t FlvReader::NextUnitSize(std::string_view start) {
  if (!headerDone_) {
    const std::size_t signature = std::min(start.size(), kSignature.size());
    if (start.substr(0, signature) != kSignature.substr(0, signature)) {
      problem_ = FlvProblem::NotFlv;
      return 0;
    }
    if (start.size() < kFileHeaderSizeKnownAt) return 0;
    if (flv::ReadUint32(start, 5) != flv::kFileHeaderSize) {
      problem_ = FlvProblem::NotFlv;
      return 0;
    }
    return kWholeFileHeader;
  }
  if (start.size() < kTagSizeKnownAt) return 0;
  const std::uint32_t dataSize = flv::ReadUint24(start, 1);
  if (dataSize > flv::kMaxTagDataSize) {
    problem_ = FlvProblem::TagTooLarge;
    return 0;
  }
  return flv::kTagHeaderSize + dataSize + flv::kPreviousTagSizeBytes;
}

bool FlvReader::HandOn(std::string_view unit) {
  const std::size_t sizeAt = unit.size() - flv::kPreviousTagSizeBytes;
  const std::uint32_t expected = headerDone_ ? static_cast<std::uint32_t>(sizeAt) : 0;
  if (flv::ReadUint32(unit, sizeAt) != expected) {
    problem_ = FlvProblem::Broken;
    brokenAt_ = consumed_ + sizeAt;
    return false;
  }
  consumed_ += unit.size();
  if (!headerDone_) {
    headerDone_ = true;
    return header_(unit);
  }
  FlvTag tag;
  tag.type = static_cast<std::uint8_t>(unit[0]);
  if (!IsKnownTagType(tag.type)) {
    ++skipped_;
    return true;
  }
  tag.timestamp = flv::TagTimestamp(unit);
  tag.data = unit.substr(flv::kTagHeaderSize,
                         unit.size() - flv::kTagHeaderSize - flv::kPreviousTagSizeBytes);
  tag.bytes = unit;
  return tag_(tag);
}

bool FlvReader::Feed(std::string_view piece) {
  if (problem_ != FlvProblem::None) return false;
  while (!piece.empty()) {
    if (!pending_.empty()) {
      // Complete the unit begun in an earlier piece, taking no more of this one than it needs.
      const std::size_t size = NextUnitSize(pending_);
      if (problem_ != FlvProblem::None) return false;
      const std::size_t sizeKnownAt = headerDone_ ? kTagSizeKnownAt : kFileHeaderSizeKnownAt;
      const std::size_t want = (size != 0 ? size : sizeKnownAt) - pending_.size();
      const std::size_t take = std::min(want, piece.size());
      pending_.append(piece.substr(0, take));
      piece.remove_prefix(take);
      if (size != 0 && pending_.size() == size) {
        const bool go = HandOn(pending_);
        pending_.clear();
        if (!go) return false;
      }
      continue;
    }
    // Whole units straight from the piece, without a copy.
    const std::size_t size = NextUnitSize(piece);
    if (problem_ != FlvProblem::None) return false;
    if (size == 0 || size > piece.size()) {
      pending_.assign(piece);
      return true;
    }
    if (!HandOn(piece.substr(0, size))) return false;
    piece.remove_prefix(size);
  }
  // A unit begun in this piece may already show that it cannot be taken.
  if (!pending_.empty()) NextUnitSize(pending_);
  return problem_ == FlvProblem::None;
}

std::string FlvProblemText(const FlvReader& reader) {
  switch (reader.Problem()) {
    case FlvProblem::None:
      return "";
    case FlvProblem::NotFlv:
      return "the stream is not FLV";
    case FlvProblem::TagTooLarge:
      return "the stream holds a tag larger than 8 MiB";
    case FlvProblem::Broken:
      return "the stream's bytes are broken at byte " + std::to_string(reader.BrokenAt());
  }
  return "";
}

}  // namespace quillane
