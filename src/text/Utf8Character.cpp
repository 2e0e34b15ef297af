/*
 * Decodes one UTF-8 character. The lead byte fixes the length, the payload bits and the least code
 * that length may hold, and each continuation byte adds six bits. Cut-off, overlong, surrogate or
 * beyond-U+10FFFF forms give length 0.
 */
#include "text/Utf8Character.h"

namespace quillane {

Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if ((lead & 0xe0) == 0xc0) {
    length = 2, code = lead & 0x1f, least = 0x80;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3, code = lead & 0x0f, least = 0x800;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (at + length > text.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xc0) != 0x80) return {};
    code = (code << 6) | (next & 0x3f);
  }
  const bool surrogate = code >= 0xd800 && code <= 0xdfff;
  // C0 80 builds code 0, which is below the least value 0x80, so this overlong form gives length
  // 0.
  if (code < least || code > 0x10ffff || surrogate) return {};
  return {length, code};
}

}  // namespace quillane
