#include "FlvTags.h"

namespace quillane::demo {
namespace {

constexpr std::size_t kTagHeaderSize = 11;
constexpr std::size_t kPreviousTagSizeSize = 4;
constexpr std::uint8_t kAudio = 8;
constexpr std::uint8_t kVideo = 9;

// The big-endian number in `count` bytes at `at`; the caller has checked they exist.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void PutBigEndian(std::string& out, std::uint32_t value, int count) {
  for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
    out += static_cast<char>((value >> shift) & 0xFF);
}

// AVC (codec 7) and, in FLV's legacy form, HEVC (codec 12) carry a packet type in their second
// byte.
bool HasVideoPacketType(std::string_view data) {
  if (data.empty()) return false;
  const auto codec = static_cast<unsigned char>(data[0]) & 0x0F;
  return codec == 7 || codec == 12;
}

// A video tag's data: frame type (1: key frame) and codec id in the first byte; for AVC and HEVC
// the second byte tells a picture (1) from the codec configuration (0) and the sequence's end.
bool IsKeyFramePicture(std::string_view data) {
  if (data.empty()) return false;
  const auto first = static_cast<unsigned char>(data[0]);
  if ((first >> 4) != 1) return false;
  if (!HasVideoPacketType(data)) return true;
  return data.size() > 1 && data[1] == 1;
}

// AAC audio (format 10) and AVC or HEVC video carry a packet type in their second byte.
bool IsPacketOfType(std::uint8_t type, std::string_view data, char packetType) {
  if (data.size() < 2) return false;
  const bool aac = type == kAudio && (static_cast<unsigned char>(data[0]) >> 4) == 10;
  return (aac || (type == kVideo && HasVideoPacketType(data))) && data[1] == packetType;
}

FlvTag TagAt(std::string_view bytes, std::size_t at, std::uint32_t dataSize) {
  FlvTag tag;
  tag.bytes = bytes.substr(at, kTagHeaderSize + dataSize + kPreviousTagSizeSize);
  tag.data = bytes.substr(at + kTagHeaderSize, dataSize);
  tag.type = static_cast<std::uint8_t>(bytes[at] & 0x1F);  // above: reserved bits, the filter flag
  tag.timestamp = BigEndian(bytes, at + 4, 3) | (BigEndian(bytes, at + 7, 1) << 24);
  tag.videoKeyFrame = tag.type == kVideo && IsKeyFramePicture(tag.data);
  tag.sequenceHeader = IsPacketOfType(tag.type, tag.data, 0);
  tag.endOfSequence = tag.type == kVideo && IsPacketOfType(tag.type, tag.data, 2);
  return tag;
}

enum class Ending { Exact, Cut };

std::optional<FlvFile> Read(std::string_view bytes, Ending ending) {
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
    const bool cut = left < kTagHeaderSize ||
                     left < kTagHeaderSize + BigEndian(bytes, at + 1, 3) + kPreviousTagSizeSize;
    if (cut) {
      if (ending == Ending::Cut) break;
      return std::nullopt;
    }
    const std::uint32_t dataSize = BigEndian(bytes, at + 1, 3);
    if (BigEndian(bytes, at + kTagHeaderSize + dataSize, 4) != kTagHeaderSize + dataSize)
      return std::nullopt;
    file.tags.push_back(TagAt(bytes, at, dataSize));
    at += file.tags.back().bytes.size();
  }
  return file;
}

}  // namespace

std::optional<FlvFile> ReadFlv(std::string_view bytes) {
  return Read(bytes, Ending::Exact);
}

std::optional<FlvFile> ReadFlvStart(std::string_view bytes) {
  return Read(bytes, Ending::Cut);
}

std::string WithTimestamp(std::string_view tagBytes, std::uint32_t timestamp) {
  std::string tag(tagBytes);
  if (tag.size() < kTagHeaderSize) return tag;
  tag[4] = static_cast<char>((timestamp >> 16) & 0xFF);
  tag[5] = static_cast<char>((timestamp >> 8) & 0xFF);
  tag[6] = static_cast<char>(timestamp & 0xFF);
  tag[7] = static_cast<char>((timestamp >> 24) & 0xFF);
  return tag;
}

std::string MakeFlvTag(std::uint8_t type, std::uint32_t timestamp, std::string_view data) {
  std::string tag;
  tag.reserve(kTagHeaderSize + data.size() + kPreviousTagSizeSize);
  tag += static_cast<char>(type);
  PutBigEndian(tag, static_cast<std::uint32_t>(data.size()), 3);
  PutBigEndian(tag, timestamp & 0xFFFFFF, 3);
  tag += static_cast<char>((timestamp >> 24) & 0xFF);
  PutBigEndian(tag, 0, 3);
  tag += data;
  PutBigEndian(tag, static_cast<std::uint32_t>(kTagHeaderSize + data.size()), 4);
  return tag;
}

}  // namespace quillane::demo
