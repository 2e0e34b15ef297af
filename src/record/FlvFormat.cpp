/*
 * Reads and writes FLV's fixed byte layouts: big-endian integers, the file header, and the tag
 * header, whose timestamp is split into 24 low bits and a top byte. It also classifies audio and
 * video tag data by their first bytes. Video data comes in two forms: legacy, where the low nibble
 * is the codec and byte 1 the packet type, and extended, marked by bit 0x80, where the low nibble
 * is the packet type.
 */
#include "record/FlvFormat.h"

namespace quillane::flv {
namespace {

constexpr unsigned kAvcCodec = 7;
constexpr unsigned kHevcCodec = 12;
constexpr unsigned kAacFormat = 10;
constexpr unsigned kKeyFrame = 1;
constexpr unsigned kExtendedHeaderBit = 0x80;  // the enhanced form: a packet type in the low bits
constexpr unsigned kSequenceStart = 0;
constexpr unsigned kSequenceEnd = 2;
constexpr unsigned kCodedFrames = 1;

// The cast goes through unsigned char so that bytes of 0x80 and up are not sign-extended before
// shifting.
unsigned Byte(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

}  // namespace

std::string FileHeader() {
  // The explicit length is needed because the literal holds zero bytes, and a bare char pointer
  // would end at the first of them, after five bytes.
  return std::string("FLV\x01\x05\x00\x00\x00\x09\x00\x00\x00\x00", kFileHeaderSize + 4);
}

std::uint32_t ReadUint24(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) << 16 | Byte(bytes, at + 1) << 8 | Byte(bytes, at + 2);
}

std::uint32_t ReadUint32(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) << 24 | ReadUint24(bytes, at + 1);
}

void PutUint24(char* out, std::uint32_t value) {
  out[0] = static_cast<char>(value >> 16);
  out[1] = static_cast<char>(value >> 8);
  out[2] = static_cast<char>(value);
}

void PutUint32(char* out, std::uint32_t value) {
  out[0] = static_cast<char>(value >> 24);
  PutUint24(out + 1, value);
}

std::uint32_t TagTimestamp(std::string_view header) {
  // Header bytes 4 to 6 of 00 00 01 with byte 7 of 01 give 0x01000001.
  return ReadUint24(header, 4) | Byte(header, 7) << 24;
}

void PutTagHeader(char* out, std::uint8_t type, std::uint32_t dataSize, std::uint32_t timestamp) {
  out[0] = static_cast<char>(type);
  PutUint24(out + 1, dataSize);
  PutUint24(out + 4, timestamp & 0xFFFFFF);
  out[7] = static_cast<char>(timestamp >> 24);
  PutUint24(out + 8, 0);  // the stream id is always 0
}

bool IsVideoKeyFrame(std::string_view data) {
  // Frame type is bits 4 to 6 of the first byte; masking with 0x7 drops the extended-header bit,
  // so 0x17 and 0x90 are both key frames.
  return !data.empty() && (Byte(data, 0) >> 4 & 0x7) == kKeyFrame;
}

bool IsSequenceHeader(std::uint8_t type, std::string_view data) {
  if (data.size() < 2) return false;
  const unsigned first = Byte(data, 0);
  if (type == static_cast<std::uint8_t>(TagType::Video)) {
    if (first & kExtendedHeaderBit) return (first & 0x0F) == kSequenceStart;
    const unsigned codec = first & 0x0F;
    return (codec == kAvcCodec || codec == kHevcCodec) && Byte(data, 1) == kSequenceStart;
  }
  if (type == static_cast<std::uint8_t>(TagType::Audio)) {
    // For audio, the high nibble is the sound format and byte 1 is the AAC packet type.
    return (first >> 4) == kAacFormat && Byte(data, 1) == kSequenceStart;
  }
  return false;
}

std::int64_t CompositionTime(std::uint8_t type, std::string_view data) {
  if (type != static_cast<std::uint8_t>(TagType::Video) || data.empty()) return 0;
  const unsigned first = Byte(data, 0);
  std::size_t at = 2;  // the legacy form: codec byte, packet type, then the time
  if (first & kExtendedHeaderBit) {
    // The extended form: packet type, a four-byte codec name, then the time for coded frames.
    if ((first & 0x0F) != kCodedFrames) return 0;
    at = 5;
  } else {
    const unsigned codec = first & 0x0F;
    // Only legacy coded frames, which have packet type 1, carry a composition time.
    if ((codec != kAvcCodec && codec != kHevcCodec) || data.size() < 2 || Byte(data, 1) != 1) {
      return 0;
    }
  }
  if (data.size() < at + 3) return 0;
  // A raw value of 0xFFFFCE has the sign bit set and becomes 0xFFFFCE minus 0x1000000, that is
  // -50.
  const std::uint32_t raw = ReadUint24(data, at);
  // A signed 24-bit number.
  return raw & 0x800000 ? static_cast<std::int64_t>(raw) - 0x1000000 : raw;
}

bool IsEndOfSequence(std::uint8_t type, std::string_view data) {
  if (type != static_cast<std::uint8_t>(TagType::Video) || data.size() < 2) return false;
  const unsigned first = Byte(data, 0);
  if (first & kExtendedHeaderBit) return (first & 0x0F) == kSequenceEnd;
  const unsigned codec = first & 0x0F;
  return (codec == kAvcCodec || codec == kHevcCodec) && Byte(data, 1) == kSequenceEnd;
}

bool IsOnMetaData(std::string_view data) {
  // This is the AMF0 string marker 0x02, a 16-bit length of 10, then the name; the explicit 13
  // keeps the zero byte. Shorter data simply compares unequal.
  static constexpr std::string_view kName("\x02\x00\x0AonMetaData", 13);
  return data.substr(0, kName.size()) == kName;
}

}  // namespace quillane::flv
