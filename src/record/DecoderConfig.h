#pragma once

// What an MP4 track's description needs from a stream's decoder configurations, read without a
// decoder: the picture size from the sequence parameter set of an AVC or HEVC configuration
// record, the sample rate and channels from an AAC audio specific configuration. A configuration
// that cannot be read gives nothing rather than a guess.

#include <optional>
#include <string_view>

namespace quillane {

struct PictureSize {
  int width = 0;
  int height = 0;

  bool operator==(const PictureSize&) const = default;
};

struct AacLayout {
  int sampleRate = 0;
  int channels = 0;  // 0: the configuration gives them in a program config element
};

// From an AVCDecoderConfigurationRecord (the data of an AVC sequence header after its five bytes).
std::optional<PictureSize> AvcPictureSize(std::string_view record);
// From an HEVCDecoderConfigurationRecord.
std::optional<PictureSize> HevcPictureSize(std::string_view record);
// From an AudioSpecificConfig (the data of an AAC sequence header after its two bytes).
std::optional<AacLayout> ReadAacLayout(std::string_view config);

}  // namespace quillane
