#include "JsEscape.h"

#include <cstdio>

namespace quillane::demo {
namespace {

void AppendUnit(std::string& out, unsigned unit) {
  char buffer[8];
  // Four lowercase hex digits.
  std::snprintf(buffer, sizeof buffer, "\\u%04x", unit & 0xFFFFu);
  out += buffer;
}

}  // namespace

std::string JsEscape(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      if (b == '"' || b == '\\' || b == '/') out += '\\';
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // Our own page texts are valid UTF-8.
    const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    // Masks the leading byte's prefix bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    unsigned cp = b & (0x7Fu >> length);
    for (int k = 1; k < length && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    i += static_cast<std::size_t>(length);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      AppendUnit(out, 0xD800 + (cp >> 10));
      AppendUnit(out, 0xDC00 + (cp & 0x3FF));
    } else {
      AppendUnit(out, cp);
    }
  }
  return out;
}

}  // namespace quillane::demo
