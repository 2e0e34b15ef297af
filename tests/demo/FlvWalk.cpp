/*
 * Splits FLV bytes into tags by each tag's data size alone, keeping the PreviousTagSize as written
 * rather than checking it. The kind queries read codec and packet type from the first two data
 * bytes.
 */
#include "FlvWalk.h"

namespace quillane::demo_test {
namespace {

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

int WalkedTag::PacketType() const {
  if (data.size() < 2) return -1;
  const auto first = static_cast<unsigned char>(data[0]);
  // Sound format 10 in the upper nibble is AAC; codec ids 7 and 12 in the lower nibble are AVC and
  // HEVC.
  const bool aac = type == 8 && (first >> 4) == 10;
  const bool avcOrHevc = type == 9 && ((first & 0x0F) == 7 || (first & 0x0F) == 12);
  return aac || avcOrHevc ? static_cast<unsigned char>(data[1]) : -1;
}

bool WalkedTag::IsKeyFrame() const {
  // IsVideoFrame already requires two data bytes, so data[0] is in range.
  return IsVideoFrame() && (static_cast<unsigned char>(data[0]) >> 4) == 1;
}

bool WalkedTag::IsScriptNamed(std::string_view name) const {
  // An AMF0 string: marker 0x02, a 2-byte length, then the characters.
  return type == 18 && data.size() >= 3 + name.size() && data[0] == 0x02 &&
         BigEndian(data, 1, 2) == name.size() && data.substr(3, name.size()) == name;
}

WalkedFlv WalkFlv(std::string_view bytes, bool fromTag) {
  WalkedFlv walked;
  std::size_t at = 0;
  if (!fromTag) {
    // The signature, version and flags, the header's size, and the PreviousTagSize 0 after it.
    if (bytes.size() < 9 || bytes.substr(0, 3) != "FLV") return walked;
    const std::size_t headerSize = BigEndian(bytes, 5, 4);
    // Below 9 or past the end, the header stays empty and no tags are read.
    if (headerSize < 9 || bytes.size() < headerSize + 4) return walked;
    walked.header = bytes.substr(0, headerSize + 4);
    at = headerSize + 4;
  }
  while (bytes.size() - at >= 11) {
    const std::uint32_t size = BigEndian(bytes, at + 1, 3);
    // A tag whose data or trailing size is not all there ends the walk; the tags before it are
    // kept.
    if (bytes.size() - at < 11 + size + 4) break;
    WalkedTag tag;
    tag.type = static_cast<std::uint8_t>(bytes[at] & 0x1F);
    // Lower 24 bits, then the extension byte as bits 24 to 31.
    tag.timestamp = BigEndian(bytes, at + 4, 3) | (BigEndian(bytes, at + 7, 1) << 24);
    tag.data = bytes.substr(at + 11, size);
    tag.previousTagSize = BigEndian(bytes, at + 11 + size, 4);
    tag.offset = at;
    walked.tags.push_back(tag);
    at += 11 + size + 4;
  }
  return walked;
}

}  // namespace quillane::demo_test
