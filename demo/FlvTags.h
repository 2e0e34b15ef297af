#pragma once

// The tags of an FLV file, read so that the site can send the file as a live stream sends it:
// the header and the leading tags at once, each later tag when its timestamp comes due.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillane::demo {

struct FlvTag {
  std::string_view bytes;       // the 11-byte tag header, the data and the PreviousTagSize after it
  std::uint8_t type = 0;        // 8 audio, 9 video, 18 script data
  std::uint32_t timestamp = 0;  // milliseconds: the 24-bit field with its 8-bit extension above
  bool videoKeyFrame = false;   // a video tag with a key frame picture (not a configuration)
};

struct FlvFile {
  std::string_view header;  // the file header and the first PreviousTagSize (zero)
  std::vector<FlvTag> tags;
};

// The file's header and tags, views into `bytes`. nullopt unless `bytes` is one whole FLV file:
// the "FLV" signature, a header of at least 9 bytes, and tags whose data sizes and
// PreviousTagSize fields agree, ending exactly at the end.
std::optional<FlvFile> ReadFlv(std::string_view bytes);

}  // namespace quillane::demo
