#include "FillerPadding.h"

#include <algorithm>

namespace quillane::demo {
namespace {

constexpr std::size_t kMaxTagData = 0xFFFFFF;
constexpr char kFillerUnitHeader = 0x0C;  // nal_ref_idc 0, nal_unit_type 12
constexpr char kFillerByte = static_cast<char>(0xFF);
constexpr char kTrailingBits = static_cast<char>(0x80);

}  // namespace

std::size_t SmallestFiller(std::size_t nalLengthSize) {
  return nalLengthSize + 2;
}

std::string PaddedVideoTag(const FlvTag& tag, std::uint32_t timestamp, std::size_t nalLengthSize,
                           std::size_t padding) {
  padding = std::min(padding, kMaxTagData - std::min(kMaxTagData, tag.data.size()));
  // A unit's length must fit its length field.
  if (nalLengthSize < 4)
    padding = std::min(padding, (std::size_t{1} << (8 * nalLengthSize)) - 1 + nalLengthSize);
  if (padding < SmallestFiller(nalLengthSize)) return WithTimestamp(tag.bytes, timestamp);
  const std::size_t unitSize = padding - nalLengthSize;  // header, filler bytes, trailing bits
  std::string data;
  data.reserve(tag.data.size() + padding);
  data += tag.data;
  for (std::size_t shift = 8 * nalLengthSize; shift > 0; shift -= 8)
    data += static_cast<char>((unitSize >> (shift - 8)) & 0xFF);
  data += kFillerUnitHeader;
  data.append(unitSize - 2, kFillerByte);
  data += kTrailingBits;
  return MakeFlvTag(tag.type, timestamp, data);
}

}  // namespace quillane::demo
