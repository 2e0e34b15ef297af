#pragma once

// The tags of an FLV file, read so that the site can send the file as a live stream sends it:
// the header and the leading tags at once, each later tag when its timestamp comes due.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillane::demo {

struct FlvTag {
  std::string_view bytes;       // the 11-byte tag header, the data and the PreviousTagSize after it
  std::string_view data;        // the tag's data alone
  std::uint8_t type = 0;        // 8 audio, 9 video, 18 script data
  std::uint32_t timestamp = 0;  // milliseconds: the 24-bit field with its 8-bit extension above
  bool videoKeyFrame = false;   // a video tag with a key frame picture (not a configuration)
  bool sequenceHeader = false;  // the AVC, HEVC or AAC decoder configuration a player needs first
  bool endOfSequence = false;   // the AVC or HEVC end of sequence that closes a file
};

struct FlvFile {
  std::string_view header;  // the file header and the first PreviousTagSize (zero)
  std::vector<FlvTag> tags;
};

// The file's header and tags, views into `bytes`. nullopt unless `bytes` is one whole FLV file:
// the "FLV" signature, a header of at least 9 bytes, and tags whose data sizes and
// PreviousTagSize fields agree, ending exactly at the end.
std::optional<FlvFile> ReadFlv(std::string_view bytes);

// The same for the start of a stream that was cut anywhere: the header and the whole tags before
// the cut. nullopt when the header is not whole or a whole tag's sizes disagree.
std::optional<FlvFile> ReadFlvStart(std::string_view bytes);

// The tag's bytes (header, data, PreviousTagSize) with another timestamp.
std::string WithTimestamp(std::string_view tagBytes, std::uint32_t timestamp);

// A whole tag of that type, timestamp and data, with its PreviousTagSize.
std::string MakeFlvTag(std::uint8_t type, std::uint32_t timestamp, std::string_view data);

}  // namespace quillane::demo
