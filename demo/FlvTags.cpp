#include "FlvTags.h"

namespace quillane::demo {
namespace {

constexpr std::size_t kTagHeaderSize = 11;
constexpr std::size_t kPreviousTagSizeSize = 4;

// The big-endian number in `count` bytes at `at`; the caller has checked they exist.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A video tag's data: frame type (1: key frame) and codec id in the first byte; for AVC (codec
// 7) the second byte tells a picture (1) from the codec configuration (0) and the sequence's end.
bool IsKeyFramePicture(std::string_view data) {
  if (data.empty()) return false;
  const auto first = static_cast<unsigned char>(data[0]);
  if ((first >> 4) != 1) return false;
  if ((first & 0x0F) != 7) return true;
  return data.size() > 1 && data[1] == 1;
}

}  // namespace

std::optional<FlvFile> ReadFlv(std::string_view bytes) {
  if (bytes.size() < 9 || bytes.substr(0, 3) != "FLV") return std::nullopt;
  const std::uint32_t headerSize = BigEndian(bytes, 5, 4);
  if (headerSize < 9 || headerSize > bytes.size() ||
      bytes.size() - headerSize < kPreviousTagSizeSize || BigEndian(bytes, headerSize, 4) != 0) {
    return std::nullopt;
  }
  FlvFile file;
  std::size_t at = headerSize + kPreviousTagSizeSize;
  file.header = bytes.substr(0, at);
  while (at < bytes.size()) {
    const std::size_t left = bytes.size() - at;
    if (left < kTagHeaderSize) return std::nullopt;
    const std::uint32_t dataSize = BigEndian(bytes, at + 1, 3);
    const std::size_t whole = kTagHeaderSize + dataSize + kPreviousTagSizeSize;
    if (left < whole ||
        BigEndian(bytes, at + kTagHeaderSize + dataSize, 4) != kTagHeaderSize + dataSize) {
      return std::nullopt;
    }
    FlvTag tag;
    tag.bytes = bytes.substr(at, whole);
    tag.type =
        static_cast<std::uint8_t>(bytes[at] & 0x1F);  // above: reserved bits, the filter flag
    tag.timestamp = BigEndian(bytes, at + 4, 3) | (BigEndian(bytes, at + 7, 1) << 24);
    tag.videoKeyFrame =
        tag.type == 9 && IsKeyFramePicture(bytes.substr(at + kTagHeaderSize, dataSize));
    file.tags.push_back(tag);
    at += whole;
  }
  return file;
}

}  // namespace quillane::demo
