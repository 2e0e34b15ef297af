#pragma once

// The picture size an FLV video sequence header announces: the width and height its H.264
// sequence parameter set gives, after cropping.

#include <optional>
#include <string_view>

namespace quillane::demo_test {

struct PictureSize {
  unsigned width = 0;
  unsigned height = 0;
  bool operator==(const PictureSize&) const = default;
};

// `videoTagData` is the data of an AVC sequence header tag; nullopt when it holds no sequence
// parameter set this reader understands (scaling matrices and picture order type 1 are not read).
std::optional<PictureSize> AvcPictureSize(std::string_view videoTagData);

}  // namespace quillane::demo_test
