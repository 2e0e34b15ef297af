#pragma once

// Crossings between code page 936 (the program's texts), UTF-8 (the network, PCRE2, the console)
// and UTF-16 (Qt). Invalid input and characters code page 936 cannot hold become "?"; the whole
// input is always converted; a result ends at its first zero byte (U+0000).

#include <string>
#include <string_view>

#include "text/Text.h"

namespace quillane {

inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePage936 = 936;

// A multi-byte text (UTF-8 or code page 936) to UTF-16. Invalid UTF-8 becomes U+FFFD,
// invalid code page 936 becomes "?". Any other code page gives the empty result.
std::u16string Utf8ToWide(std::string_view text, int codePage = kCodePageUtf8);

// UTF-16 to code page 936 or UTF-8. For 936, unpaired surrogates and characters it cannot hold
// become "?"; for UTF-8, an unpaired surrogate becomes U+FFFD. Ends at the first U+0000.
std::string WideToCodePage(std::u16string_view wide, int codePage = kCodePage936);

// A downloaded UTF-8 page to code page 936, in one pass (same result as the two halves).
Text Utf8ToGbk(std::string_view utf8);

// Utf8ToGbk of the text, written over the text itself: a large page converted without a second
// buffer of its size.
void ConvertUtf8ToGbkInPlace(Text& text);

// Appends one character to a UTF-16 text: a surrogate pair above U+FFFF.
void AppendUtf16(std::u16string& out, char32_t cp);

// Code page 936 to UTF-16 and to UTF-8 (for the window, the regex engine and the console).
std::u16string GbkToWide(std::string_view text);

// GbkToWide into a caller's buffer of at least text.size() units; returns the units written.
std::size_t GbkToWideInto(std::string_view text, char16_t* out);
std::string GbkToUtf8(std::string_view text);

}  // namespace quillane
