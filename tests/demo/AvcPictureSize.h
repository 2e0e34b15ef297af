#pragma once

// The picture size an FLV video sequence header announces: the width and height its H.264
// sequence parameter set gives, after cropping, as the MP4 writer reads it for a track.

#include <optional>
#include <string_view>

#include "record/DecoderConfig.h"

namespace quillane::demo_test {

using PictureSize = quillane::PictureSize;

// `videoTagData` is the data of an AVC sequence header tag; nullopt when it is none, or holds no
// sequence parameter set that can be read.
inline std::optional<PictureSize> AvcPictureSize(std::string_view videoTagData) {
  // The FLV video data header: codec 7 (AVC), packet type 0 (the decoder configuration), then
  // three bytes of composition time before the configuration record.
  constexpr std::size_t kVideoHeader = 5;
  if (videoTagData.size() < kVideoHeader || (videoTagData[0] & 0x0F) != 7 || videoTagData[1] != 0) {
    return std::nullopt;
  }
  return quillane::AvcPictureSize(videoTagData.substr(kVideoHeader));
}

}  // namespace quillane::demo_test
