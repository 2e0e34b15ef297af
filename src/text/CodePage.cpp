#include "text/CodePage.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "text/Cp936Table.h"
#include "text/Text.h"

namespace quillane {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One UTF-8 sequence at p (p < end). Sets `cp` to the character, or to U+FFFD for an invalid
// sequence, and returns the bytes consumed: an invalid sequence consumes its maximal subpart,
// so "?" counts come out as the platform's converter gives them.
std::size_t DecodeUtf8(const unsigned char* p, const unsigned char* end, char32_t& cp) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0Fu;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07u;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    cp = kReplacement;
    return 1;
  }
  for (int i = 1; i < length; ++i) {
    if (p + i >= end || p[i] < low || p[i] > high) {
      cp = kReplacement;
      return static_cast<std::size_t>(i);
    }
    cp = (cp << 6) | (p[i] & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  return static_cast<std::size_t>(length);
}

// UTF-16 code unit -> code page 936 bytes (high byte 0: single byte; 0: unmappable).
// Built once from the mapping table; where two byte pairs share a character, the first wins.
const std::array<std::uint16_t, 65536>& EncodeTable() {
  static const std::unique_ptr<std::array<std::uint16_t, 65536>> table = [] {
    auto t = std::make_unique<std::array<std::uint16_t, 65536>>();
    t->fill(0);
    for (unsigned c = 1; c < 0x80; ++c)
      (*t)[c] = static_cast<std::uint16_t>(c);
    (*t)[cp936::kSingleByte80] = 0x80;
    for (int lead = 0; lead < cp936::kLeadCount; ++lead) {
      for (int trail = 0; trail < cp936::kTrailCount; ++trail) {
        const char16_t u = cp936::kDoubleByte[lead * cp936::kTrailCount + trail];
        if (u == 0 || (*t)[u] != 0) continue;
        (*t)[u] = static_cast<std::uint16_t>(((cp936::kLeadFirst + lead) << 8) |
                                             (cp936::kTrailFirst + trail));
      }
    }
    return t;
  }();
  return *table;
}

// Writes the code page 936 form of one character at `out` ("?" where it has none) and returns
// the number of bytes written, 1 or 2.
inline int WriteGbk(const std::array<std::uint16_t, 65536>& table, char32_t cp, char* out) {
  const std::uint16_t g = cp < 0x10000 ? table[cp] : 0;
  if (g == 0) {
    out[0] = '?';
    return 1;
  }
  if (g < 0x100) {
    out[0] = static_cast<char>(g);
    return 1;
  }
  out[0] = static_cast<char>(g >> 8);
  out[1] = static_cast<char>(g & 0xFF);
  return 2;
}

// The searches step over the pairs the converter reads, so both must take the same bytes for
// lead bytes: those of the mapping table.
constexpr bool LeadBytesMatchTheTable() {
  for (int b = 0; b < 256; ++b) {
    const bool inTable = b >= cp936::kLeadFirst && b < cp936::kLeadFirst + cp936::kLeadCount;
    if (text::IsLeadByte(static_cast<unsigned char>(b)) != inTable) return false;
  }
  return true;
}
static_assert(LeadBytesMatchTheTable());

// One code page 936 character at p (p < end): sets `cp` and returns the bytes consumed.
// A lead byte whose next byte cannot be a trail byte stands alone as "?".
std::size_t DecodeGbk(const unsigned char* p, const unsigned char* end, char32_t& cp) {
  const unsigned char lead = p[0];
  if (!text::IsLeadByte(lead)) {
    // 0xFF is no character of the code page.
    cp = lead < 0x80 ? char32_t{lead} : lead == 0x80 ? char32_t{cp936::kSingleByte80} : U'?';
    return 1;
  }
  if (p + 1 >= end || p[1] < cp936::kTrailFirst || p[1] == 0xFF) {
    cp = '?';
    return 1;
  }
  const char16_t u = cp936::kDoubleByte[(lead - cp936::kLeadFirst) * cp936::kTrailCount +
                                        (p[1] - cp936::kTrailFirst)];
  cp = u == 0 ? U'?' : u;
  return 2;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Reads the UTF-16 character at i: a surrogate pair gives one character above U+FFFF,
// an unpaired surrogate gives U+FFFD.
std::size_t DecodeUtf16(std::u16string_view wide, std::size_t i, char32_t& cp) {
  const char16_t u = wide[i];
  if (u < 0xD800 || u > 0xDFFF) {
    cp = u;
    return 1;
  }
  if (u <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
    cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
    return 2;
  }
  cp = kReplacement;
  return 1;
}

std::u16string GbkToWideUpToZero(std::string_view text) {
  // Never more units than bytes: one buffer of the input's size, cut to what was written.
  std::u16string out(text.size(), u'\0');
  out.resize(GbkToWideInto(text, out.data()));
  return out;
}

}  // namespace

std::size_t GbkToWideInto(std::string_view text, char16_t* out) {
  char16_t* o = out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    // Most of a page is ASCII: eight bytes at a time while none is 0 or above 0x7F.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t zeroByte = (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
      if (((word & 0x8080808080808080ULL) | zeroByte) != 0) break;
      for (int i = 0; i < 8; ++i)
        o[i] = p[i];
      o += 8;
      p += 8;
    }
    if (p == end) break;
    const unsigned char b = *p;
    if (b == 0) break;
    if (b < 0x80) {
      *o++ = b;
      ++p;
      continue;
    }
    char32_t cp = 0;
    p += DecodeGbk(p, end, cp);
    *o++ = static_cast<char16_t>(cp);
  }
  return static_cast<std::size_t>(o - out);
}

std::u16string Utf8ToWide(std::string_view text, int codePage) {
  if (codePage == kCodePage936) return GbkToWideUpToZero(text);
  if (codePage != kCodePageUtf8) return {};
  std::u16string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end && *p != 0) {
    char32_t cp = 0;
    p += DecodeUtf8(p, end, cp);
    AppendUtf16(out, cp);
  }
  return out;
}

std::string WideToCodePage(std::u16string_view wide, int codePage) {
  std::string out;
  if (codePage != kCodePage936 && codePage != kCodePageUtf8) return out;
  out.reserve(wide.size() * (codePage == kCodePageUtf8 ? 3 : 2));
  const auto& table = EncodeTable();
  for (std::size_t i = 0; i < wide.size() && wide[i] != 0;) {
    if (wide[i] < 0x80) {  // ASCII is the same in both code pages
      out.push_back(static_cast<char>(wide[i++]));
      continue;
    }
    char32_t cp = 0;
    i += DecodeUtf16(wide, i, cp);
    if (codePage == kCodePageUtf8) {
      AppendUtf8(out, cp);
    } else {
      char bytes[2];
      out.append(bytes, static_cast<std::size_t>(WriteGbk(table, cp, bytes)));
    }
  }
  return out;
}

namespace {

// Converts [p, end) up to its first zero byte and writes the code page 936 form at `cursor`,
// which may be `p` itself: a code page 936 form is never longer than its UTF-8 form (a 4-byte
// sequence gives one "?", an invalid subpart one "?"), and each sequence is read before its
// form is written. Returns the end of what was written.
char* ConvertUtf8ToGbk(const unsigned char* p, const unsigned char* end, char* cursor) {
  const auto& table = EncodeTable();
  while (p < end) {
    // Runs of ASCII, eight bytes at a time: most of an HTML page.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ull) != 0 ||
          ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0)
        break;  // a non-ASCII or a zero byte among them
      if (cursor != reinterpret_cast<const char*>(p)) std::memmove(cursor, p, 8);
      p += 8;
      cursor += 8;
    }
    if (p == end || *p == 0) break;
    char32_t cp = 0;
    p += DecodeUtf8(p, end, cp);
    cursor += WriteGbk(table, cp, cursor);
  }
  return cursor;
}

}  // namespace

Text Utf8ToGbk(std::string_view utf8) {
  Text out(utf8.size(), '\0');
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  char* written = ConvertUtf8ToGbk(p, p + utf8.size(), out.data());
  out.resize(static_cast<std::size_t>(written - out.data()));
  return out;
}

void ConvertUtf8ToGbkInPlace(Text& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  char* written = ConvertUtf8ToGbk(p, p + text.size(), text.data());
  text.resize(static_cast<std::size_t>(written - text.data()));
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

std::u16string GbkToWide(std::string_view text) {
  return GbkToWideUpToZero(text);
}

std::string GbkToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end && *p != 0) {
    char32_t cp = 0;
    p += DecodeGbk(p, end, cp);
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace quillane
