/*
 * Pads an FLV video tag by copying its data and appending one length-prefixed filler unit, then
 * rewrapping the data with MakeFlvTag at the new timestamp. When the padding is too small for a
 * unit, the unchanged tag bytes get only the new timestamp.
 */
#include "FillerPadding.h"

#include <algorithm>

namespace quillane::demo {
namespace {

constexpr std::size_t kMaxTagData = 0xFFFFFF;
constexpr char kFillerByte = static_cast<char>(0xFF);
constexpr char kTrailingBits = static_cast<char>(0x80);
constexpr std::uint8_t kHevc = 12;

// The filler unit's header: H.264's one byte (nal_ref_idc 0, nal_unit_type 12), or H.265's two
// (nal_unit_type 38, layer 0, temporal id plus one 1).
std::string_view FillerUnitHeader(std::uint8_t videoCodec) {
  return videoCodec == kHevc ? std::string_view("\x4C\x01", 2) : std::string_view("\x0C", 1);
}

std::uint8_t CodecOf(const FlvTag& tag) {
  // The codec id is the low nibble of the first byte; empty data gives 0, which selects the H.264
  // header.
  return tag.data.empty() ? 0 : static_cast<std::uint8_t>(tag.data[0] & 0x0F);
}

}  // namespace

std::size_t SmallestFiller(std::size_t nalLengthSize, std::uint8_t videoCodec) {
  return nalLengthSize + FillerUnitHeader(videoCodec).size() + 1;
}

std::string PaddedVideoTag(const FlvTag& tag, std::uint32_t timestamp, std::size_t nalLengthSize,
                           std::size_t padding) {
  const std::string_view header = FillerUnitHeader(CodecOf(tag));
  // Keeps the data within the 24-bit size field: data of 0xFFFFF0 bytes leaves room for 15.
  padding = std::min(padding, kMaxTagData - std::min(kMaxTagData, tag.data.size()));
  // A unit's length must fit its length field.
  if (nalLengthSize < 4)
    padding = std::min(padding, (std::size_t{1} << (8 * nalLengthSize)) - 1 + nalLengthSize);
  if (padding < SmallestFiller(nalLengthSize, CodecOf(tag)))
    return WithTimestamp(tag.bytes, timestamp);
  const std::size_t unitSize = padding - nalLengthSize;  // header, filler bytes, trailing bits
  std::string data;
  data.reserve(tag.data.size() + padding);
  data += tag.data;
  // The length is written big-endian over nalLengthSize bytes. For H.264 with 4-byte lengths and
  // padding 10, unitSize is 6: 00 00 00 06, then 0C, four FF bytes and 80.
  for (std::size_t shift = 8 * nalLengthSize; shift > 0; shift -= 8)
    data += static_cast<char>((unitSize >> (shift - 8)) & 0xFF);
  data += header;
  data.append(unitSize - header.size() - 1, kFillerByte);
  data += kTrailingBits;
  return MakeFlvTag(tag.type, timestamp, data);
}

}  // namespace quillane::demo
