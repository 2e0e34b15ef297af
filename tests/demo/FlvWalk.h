#pragma once

// A walk over FLV bytes that trusts each tag's data size and reports the PreviousTagSize after
// each tag as it was written, so that a test sees a wrong one where a reader that checks them
// (demo::ReadFlv) refuses the whole. Also the kinds of tag a test asks about.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillane::demo_test {

struct WalkedTag {
  std::uint8_t type = 0;  // 8 audio, 9 video, 18 script data
  std::uint32_t timestamp = 0;
  std::string_view data;
  std::uint32_t previousTagSize = 0;  // as written after the tag
  std::size_t offset = 0;             // where the tag begins in the walked bytes

  bool SizeAgrees() const { return previousTagSize == 11 + data.size(); }
  // The packet type of AAC audio and of AVC or HEVC video (0 configuration, 1 frame, 2 end of
  // sequence); -1 for other tags.
  int PacketType() const;
  bool IsAudioFrame() const { return type == 8 && PacketType() == 1; }
  bool IsVideoFrame() const { return type == 9 && PacketType() == 1; }
  bool IsKeyFrame() const;
  bool IsSequenceHeader() const { return PacketType() == 0; }
  bool IsEndOfSequence() const { return type == 9 && PacketType() == 2; }
  bool IsScriptData() const { return type == 18; }
  // Script data whose first AMF0 value is the string `name`.
  bool IsScriptNamed(std::string_view name) const;
};

struct WalkedFlv {
  std::string_view header;      // the file header and its PreviousTagSize; empty when it is not one
  std::vector<WalkedTag> tags;  // the whole tags, in order
};

// The tags of `bytes`, which hold a header unless `fromTag`; stops at the first tag cut short.
WalkedFlv WalkFlv(std::string_view bytes, bool fromTag = false);

}  // namespace quillane::demo_test
