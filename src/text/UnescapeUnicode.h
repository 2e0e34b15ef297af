#pragma once

#include <string_view>

#include "text/Text.h"

namespace quillane {

// Decodes the JavaScript escapes of text cut out of the site's pages (\u76f4, \/, %u76f4, %41)
// into plain code page 936 text, as a single-quoted string literal holding the text and passed
// to unescape() would give it. Line breaks (CR LF) and apostrophes come back as they were.
// Text that cannot be such a literal (a lone line break, a final lone backslash) or that
// decodes to nothing gives the Utf16BytesToText reading of its bytes instead. Characters code
// page 936 cannot hold become "?"; a U+0000 ends the result.
Text UnescapeUnicode(std::string_view text);

// Reads bytes as UTF-16 little-endian code units and gives them as code page 936 text. A
// leading byte-order mark (FF FE) is skipped, an odd final byte is dropped, characters code
// page 936 cannot hold and unpaired surrogates become "?", and a U+0000 ends the text.
Text Utf16BytesToText(std::string_view bytes);

}  // namespace quillane
