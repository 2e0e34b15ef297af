#pragma once

// The code page 936 mapping: byte 0x80 and the byte pairs lead 0x81..0xFE, trail 0x40..0xFE.
// A zero entry is a pair without a character.

namespace quillane::cp936 {

inline constexpr int kLeadFirst = 0x81;
inline constexpr int kLeadCount = 0xFE - 0x81 + 1;
inline constexpr int kTrailFirst = 0x40;
inline constexpr int kTrailCount = 0xFE - 0x40 + 1;

extern const char16_t kSingleByte80;
extern const char16_t kDoubleByte[kLeadCount * kTrailCount];

}  // namespace quillane::cp936
