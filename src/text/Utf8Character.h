#pragma once

// Reading UTF-8 one character at a time, where the bytes may not be UTF-8 at all (file names,
// what a request sends).

#include <cstddef>
#include <string_view>

namespace quillane {

struct Utf8Character {
  std::size_t length = 0;  // its bytes; 0 when the bytes at that place are no character
  char32_t code = 0;
};

// The well-formed UTF-8 character that begins at `at` (< text.size()): none for a stray
// continuation byte, an overlong form, a surrogate, a code beyond U+10FFFF or a cut-off end.
Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at);

}  // namespace quillane
