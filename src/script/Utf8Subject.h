#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillane {

// A code page 936 text in UTF-8 (the regex engine's encoding), with a way back from byte
// offsets in the UTF-8 form to byte offsets in the original text, so that match positions can
// be reported in the text the caller holds.
struct Utf8Subject {
  std::string utf8;
  // Entry k is the original offset of the character that UTF-8 byte k belongs to; the last
  // entry (k = utf8.size()) is the original length.
  std::vector<std::uint32_t> originalOffset;

  std::size_t OriginalOffset(std::size_t utf8Offset) const { return originalOffset[utf8Offset]; }
};

// The largest original text ToUtf8Subject takes: offsets are kept in 32 bits.
inline constexpr std::size_t kMaxUtf8SubjectBytes = std::size_t{1} << 28;

// Converts `text` (up to its first zero byte) character by character exactly as GbkToUtf8 does;
// std::nullopt when it is longer than kMaxUtf8SubjectBytes.
std::optional<Utf8Subject> ToUtf8Subject(std::string_view text);

}  // namespace quillane
