#include "record/DecoderConfig.h"

#include <array>
#include <cstdint>
#include <string>

namespace quillane {
namespace {

// Reads the bits of a parameter set's payload, MSB first; past the end it reads zeros and
// remembers that it overran, so that a cut set is refused rather than read as zeros.
class BitReader {
 public:
  // `bytes` outlive the reader.
  explicit BitReader(std::string_view bytes) : bytes_(bytes) {}

  std::uint32_t Bits(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
      value = value << 1 | Bit();
    return value;
  }
  void Skip(int count) {
    for (int i = 0; i < count; ++i)
      Bit();
  }
  // Exp-Golomb, unsigned; a code longer than 32 bits is an overrun.
  std::uint32_t Ue() {
    int zeros = 0;
    while (Bit() == 0) {
      if (++zeros > 31 || overrun_) {
        overrun_ = true;
        return 0;
      }
    }
    return ((std::uint32_t{1} << zeros) - 1) + Bits(zeros);
  }
  std::int32_t Se() {
    const std::uint32_t code = Ue();
    const auto magnitude = static_cast<std::int32_t>((code + 1) / 2);
    return code % 2 ? magnitude : -magnitude;
  }
  bool Overrun() const { return overrun_; }

 private:
  std::uint32_t Bit() {
    if (position_ >= bytes_.size() * 8) {
      overrun_ = true;
      return 0;
    }
    const auto byte = static_cast<unsigned char>(bytes_[position_ / 8]);
    const std::uint32_t bit = byte >> (7 - position_ % 8) & 1;
    ++position_;
    return bit;
  }

  std::string_view bytes_;
  std::size_t position_ = 0;
  bool overrun_ = false;
};

// A NAL unit's payload without its emulation prevention bytes (00 00 03 -> 00 00).
std::string Unescaped(std::string_view nal) {
  std::string out;
  out.reserve(nal.size());
  int zeros = 0;
  for (const char c : nal) {
    if (zeros >= 2 && c == 3) {
      zeros = 0;
      continue;
    }
    zeros = c == 0 ? zeros + 1 : 0;
    out.push_back(c);
  }
  return out;
}

unsigned Byte(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

std::size_t Length16(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) << 8 | Byte(bytes, at + 1);
}

// The picture left once the cropping window is taken off, when the numbers make sense.
std::optional<PictureSize> Cropped(std::int64_t width, std::int64_t height, std::int64_t cropX,
                                   std::int64_t cropY) {
  const std::int64_t w = width - cropX;
  const std::int64_t h = height - cropY;
  constexpr std::int64_t kLargest = 16384;
  if (w <= 0 || h <= 0 || w > kLargest || h > kLargest) return std::nullopt;
  return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

void SkipAvcScalingList(BitReader& bits, int size) {
  std::int64_t last = 8;
  std::int64_t next = 8;
  for (int j = 0; j < size && !bits.Overrun(); ++j) {
    // The delta is -128..127 in a set that keeps the rules; any other is taken modulo 256 too.
    if (next != 0) next = ((last + bits.Se()) % 256 + 256) % 256;
    last = next == 0 ? last : next;
  }
}

std::optional<PictureSize> AvcSpsSize(std::string_view nal) {
  const std::string payload = Unescaped(nal.substr(1));  // past the NAL header
  BitReader bits(payload);
  const std::uint32_t profile = bits.Bits(8);
  bits.Skip(16);  // constraint flags, level
  bits.Ue();      // seq_parameter_set_id
  std::uint32_t chroma = 1;
  static constexpr std::array<std::uint32_t, 12> kHighProfiles{100, 110, 122, 244, 44,  83,
                                                               86,  118, 128, 138, 139, 134};
  bool high = profile == 135;
  for (const auto p : kHighProfiles)
    high = high || p == profile;
  if (high) {
    chroma = bits.Ue();
    if (chroma == 3) bits.Skip(1);  // separate_colour_plane_flag
    bits.Ue();                      // bit depths
    bits.Ue();
    bits.Skip(1);             // qpprime_y_zero_transform_bypass_flag
    if (bits.Bits(1) != 0) {  // seq_scaling_matrix_present_flag
      const int lists = chroma == 3 ? 12 : 8;
      for (int i = 0; i < lists; ++i) {
        if (bits.Bits(1) != 0) SkipAvcScalingList(bits, i < 6 ? 16 : 64);
      }
    }
  }
  bits.Ue();  // log2_max_frame_num_minus4
  const std::uint32_t pocType = bits.Ue();
  if (pocType == 0) {
    bits.Ue();
  } else if (pocType == 1) {
    bits.Skip(1);
    bits.Se();
    bits.Se();
    const std::uint32_t cycle = bits.Ue();
    if (cycle > 255) return std::nullopt;
    for (std::uint32_t i = 0; i < cycle; ++i)
      bits.Se();
  }
  bits.Ue();     // max_num_ref_frames
  bits.Skip(1);  // gaps_in_frame_num_value_allowed_flag
  const std::int64_t widthMbs = std::int64_t{bits.Ue()} + 1;
  const std::int64_t heightUnits = std::int64_t{bits.Ue()} + 1;
  const std::int64_t frameMbsOnly = bits.Bits(1);
  if (frameMbsOnly == 0) bits.Skip(1);  // mb_adaptive_frame_field_flag
  bits.Skip(1);                         // direct_8x8_inference_flag
  std::int64_t cropX = 0;
  std::int64_t cropY = 0;
  if (bits.Bits(1) != 0) {
    const std::int64_t left = bits.Ue(), right = bits.Ue(), top = bits.Ue(), bottom = bits.Ue();
    // The cropping unit: chroma samples for 4:2:0 and 4:2:2, field pairs for interlaced video.
    const std::int64_t unitX = chroma == 1 || chroma == 2 ? 2 : 1;
    const std::int64_t unitY = (chroma == 1 ? 2 : 1) * (2 - frameMbsOnly);
    cropX = unitX * (left + right);
    cropY = unitY * (top + bottom);
  }
  if (bits.Overrun()) return std::nullopt;
  return Cropped(widthMbs * 16, (2 - frameMbsOnly) * heightUnits * 16, cropX, cropY);
}

std::optional<PictureSize> HevcSpsSize(std::string_view nal) {
  const std::string payload = Unescaped(nal.substr(2));  // past the two-byte NAL header
  BitReader bits(payload);
  bits.Skip(4);  // sps_video_parameter_set_id
  const int subLayers = static_cast<int>(bits.Bits(3));
  bits.Skip(1);   // sps_temporal_id_nesting_flag
  bits.Skip(88);  // general profile: space, tier, idc, compatibility and constraint flags
  bits.Skip(8);   // general_level_idc
  std::array<bool, 8> profilePresent{};
  std::array<bool, 8> levelPresent{};
  for (int i = 0; i < subLayers; ++i) {
    profilePresent[i] = bits.Bits(1) != 0;
    levelPresent[i] = bits.Bits(1) != 0;
  }
  if (subLayers > 0) bits.Skip(2 * (8 - subLayers));
  for (int i = 0; i < subLayers; ++i) {
    if (profilePresent[i]) bits.Skip(88);
    if (levelPresent[i]) bits.Skip(8);
  }
  bits.Ue();  // sps_seq_parameter_set_id
  const std::uint32_t chroma = bits.Ue();
  if (chroma == 3) bits.Skip(1);
  const std::int64_t width = bits.Ue();
  const std::int64_t height = bits.Ue();
  std::int64_t cropX = 0;
  std::int64_t cropY = 0;
  if (bits.Bits(1) != 0) {  // conformance_window_flag
    const std::int64_t left = bits.Ue(), right = bits.Ue(), top = bits.Ue(), bottom = bits.Ue();
    cropX = (chroma == 1 || chroma == 2 ? 2 : 1) * (left + right);
    cropY = (chroma == 1 ? 2 : 1) * (top + bottom);
  }
  if (bits.Overrun()) return std::nullopt;
  return Cropped(width, height, cropX, cropY);
}

}  // namespace

std::optional<PictureSize> AvcPictureSize(std::string_view record) {
  // version, profile, compatibility, level, length size, then the count of sequence parameter
  // sets, each with a 16-bit length.
  if (record.size() < 8 || Byte(record, 0) != 1 || (Byte(record, 5) & 0x1F) == 0) {
    return std::nullopt;
  }
  const std::size_t length = Length16(record, 6);
  if (length < 4 || record.size() < 8 + length) return std::nullopt;
  return AvcSpsSize(record.substr(8, length));
}

std::optional<PictureSize> HevcPictureSize(std::string_view record) {
  constexpr std::size_t kArraysAt = 22;
  constexpr unsigned kSpsType = 33;
  if (record.size() < kArraysAt + 1 || Byte(record, 0) != 1) return std::nullopt;
  const unsigned arrays = Byte(record, kArraysAt);
  std::size_t at = kArraysAt + 1;
  for (unsigned a = 0; a < arrays; ++a) {
    if (record.size() < at + 3) return std::nullopt;
    const unsigned type = Byte(record, at) & 0x3F;
    const std::size_t count = Length16(record, at + 1);
    at += 3;
    for (std::size_t n = 0; n < count; ++n) {
      if (record.size() < at + 2) return std::nullopt;
      const std::size_t length = Length16(record, at);
      at += 2;
      if (record.size() < at + length) return std::nullopt;
      if (type == kSpsType && length > 2) return HevcSpsSize(record.substr(at, length));
      at += length;
    }
  }
  return std::nullopt;
}

std::optional<AacLayout> ReadAacLayout(std::string_view config) {
  static constexpr std::array<int, 13> kRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                              22050, 16000, 12000, 11025, 8000,  7350};
  BitReader bits(config);
  if (bits.Bits(5) == 31) bits.Skip(6);  // an object type beyond 30
  const std::uint32_t index = bits.Bits(4);
  int rate = 0;
  if (index == 15) {
    rate = static_cast<int>(bits.Bits(24));
  } else if (index < kRates.size()) {
    rate = kRates[index];
  }
  const auto channels = static_cast<int>(bits.Bits(4));
  if (bits.Overrun() || rate <= 0) return std::nullopt;
  // Channel configuration 7 is eight channels; 8 and up are reserved.
  static constexpr std::array<int, 8> kChannels{0, 1, 2, 3, 4, 5, 6, 8};
  if (channels >= 8) return std::nullopt;
  return AacLayout{rate, kChannels[channels]};
}

}  // namespace quillane
