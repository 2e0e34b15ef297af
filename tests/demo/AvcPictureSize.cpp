#include "AvcPictureSize.h"

#include <cstdint>
#include <string>

namespace quillane::demo_test {
namespace {

// Reads the bits of a unit's payload (emulation prevention bytes removed), most significant
// first; reading past the end gives zeros and marks the reader exhausted.
class BitReader {
 public:
  explicit BitReader(std::string payload) : bytes_(std::move(payload)) {}

  unsigned Bit() {
    if (at_ >= bytes_.size() * 8) {
      exhausted_ = true;
      return 0;
    }
    const unsigned bit = (static_cast<unsigned char>(bytes_[at_ / 8]) >> (7 - at_ % 8)) & 1u;
    ++at_;
    return bit;
  }
  unsigned Bits(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i)
      value = (value << 1) | Bit();
    return value;
  }
  // Exp-Golomb, unsigned.
  unsigned Ue() {
    int zeros = 0;
    while (Bit() == 0 && !exhausted_ && zeros < 32)
      ++zeros;
    return (1u << zeros) - 1 + Bits(zeros);
  }
  bool exhausted() const { return exhausted_; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  bool exhausted_ = false;
};

std::string WithoutEmulationPrevention(std::string_view unit) {
  std::string payload;
  int zeros = 0;
  for (const char c : unit) {
    if (zeros >= 2 && c == 3) {
      zeros = 0;
      continue;
    }
    zeros = c == 0 ? zeros + 1 : 0;
    payload += c;
  }
  return payload;
}

}  // namespace

std::optional<PictureSize> AvcPictureSize(std::string_view data) {
  // FLV video data header (5 bytes), then the decoder configuration: version, profile,
  // compatibility, level, unit length size, the count of parameter sets, then each with a
  // 16-bit length.
  if (data.size() < 5 + 8 || (data[0] & 0x0F) != 7 || data[1] != 0) return std::nullopt;
  const std::string_view record = data.substr(5);
  if ((record[5] & 0x1F) == 0) return std::nullopt;
  const std::size_t length =
      (static_cast<unsigned char>(record[6]) << 8) | static_cast<unsigned char>(record[7]);
  if (record.size() < 8 + length || length < 4) return std::nullopt;
  BitReader bits(WithoutEmulationPrevention(record.substr(8 + 1, length - 1)));  // past its header
  const unsigned profile = bits.Bits(8);
  bits.Bits(16);  // constraint flags, level
  bits.Ue();      // the set's id
  unsigned chromaFormat = 1;
  if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 ||
      profile == 83 || profile == 86 || profile == 118 || profile == 128) {
    chromaFormat = bits.Ue();
    if (chromaFormat == 3) bits.Bit();         // separate colour planes
    bits.Ue();                                 // luma bit depth
    bits.Ue();                                 // chroma bit depth
    bits.Bit();                                // lossless bypass
    if (bits.Bit() != 0) return std::nullopt;  // scaling matrices
  }
  bits.Ue();  // frame number size
  const unsigned orderType = bits.Ue();
  if (orderType == 0) bits.Ue();
  if (orderType == 1) return std::nullopt;
  bits.Ue();   // reference frames
  bits.Bit();  // gaps allowed
  const unsigned widthInBlocks = bits.Ue() + 1;
  const unsigned heightInUnits = bits.Ue() + 1;
  const unsigned framesOnly = bits.Bit();
  if (framesOnly == 0) bits.Bit();  // adaptive frame and field
  bits.Bit();                       // direct 8x8 inference
  unsigned left = 0, right = 0, top = 0, bottom = 0;
  if (bits.Bit() != 0) {
    left = bits.Ue();
    right = bits.Ue();
    top = bits.Ue();
    bottom = bits.Ue();
  }
  if (bits.exhausted()) return std::nullopt;
  // Cropping counts in units of two samples for 4:2:0 (and twice that vertically for fields).
  const unsigned cropX = chromaFormat == 1 || chromaFormat == 2 ? 2 : 1;
  const unsigned cropY = (chromaFormat == 1 ? 2 : 1) * (2 - framesOnly);
  const unsigned width = widthInBlocks * 16 - cropX * (left + right);
  const unsigned height = (2 - framesOnly) * heightInUnits * 16 - cropY * (top + bottom);
  return PictureSize{width, height};
}

}  // namespace quillane::demo_test
