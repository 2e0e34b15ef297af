// Feeds arbitrary bytes to UnescapeUnicode and Utf16BytesToText. Nothing may crash or hang, no
// result may hold a zero byte, text without escapes must come back as the code page converter
// reads it, and rewriting "\u" beforehand must not change the result.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/CodePage.h"
#include "text/TextOps.h"
#include "text/UnescapeUnicode.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Text that holds nothing the decoding rewrites: no escape, no line break, no apostrophe or its
// stand-in, no placeholder.
bool IsPlain(std::string_view text, const quillane::Text& converted) {
  for (const char c : text) {
    if (c == '\0' || c == '\\' || c == '%' || c == '{' || c == '\r' || c == '\n' || c == '\'')
      return false;
  }
  return !text.empty() && !converted.empty() &&
         converted.find("\xA1\xAF") == quillane::Text::npos &&
         converted.find("{$}") == quillane::Text::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const quillane::Text decoded = quillane::UnescapeUnicode(input);
  Check(decoded.find('\0') == quillane::Text::npos);
  const quillane::Text converted = quillane::WideToCodePage(quillane::GbkToWide(input));
  if (IsPlain(input, converted)) Check(decoded == converted);
  // The rewrite of "\u" to "%u" happens while converting; done beforehand it must change nothing.
  const std::string_view text = input.substr(0, input.find('\0'));
  Check(quillane::UnescapeUnicode(quillane::text::Replace(text, "\\u", "%u")) == decoded);
  const quillane::Text read = quillane::Utf16BytesToText(input);
  Check(read.find('\0') == quillane::Text::npos);
  Check(read.size() <= size);
  return 0;
}
