// The code page crossings and TextBetween over arbitrary bytes: no crash, no zero byte in a
// result, and a cut that really stands in the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/CodePage.h"
#include "text/TextBetween.h"

namespace {

void CheckText(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  const quillane::Text gbk = quillane::Utf8ToGbk(input);
  // Written over the input itself, the conversion gives the same.
  quillane::Text inPlace(input);
  quillane::ConvertUtf8ToGbkInPlace(inPlace);
  if (inPlace != gbk) __builtin_trap();
  CheckText(gbk);
  if (gbk.size() > input.size()) __builtin_trap();  // one buffer of the input's size suffices
  if (quillane::WideToCodePage(quillane::Utf8ToWide(input)) != gbk) __builtin_trap();

  CheckText(quillane::GbkToUtf8(input));
  const std::u16string wide = quillane::GbkToWide(input);
  if (wide.find(u'\0') != std::u16string::npos) __builtin_trap();
  CheckText(quillane::WideToCodePage(wide));

  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  CheckText(quillane::WideToCodePage(units));
  CheckText(quillane::WideToCodePage(units, quillane::kCodePageUtf8));

  // The first two bytes pick the markers' lengths; the rest is the text.
  if (size >= 2) {
    const std::size_t leftLength = data[0] % 8;
    const std::size_t rightLength = data[1] % 8;
    const std::string_view rest(input.data() + 2, size - 2);
    if (leftLength + rightLength <= rest.size()) {
      const std::string_view left = rest.substr(0, leftLength);
      const std::string_view right = rest.substr(leftLength, rightLength);
      const std::string_view text = rest.substr(leftLength + rightLength);
      const quillane::Text cut = quillane::TextBetween(text, left, right);
      if (!cut.empty() && text.find(cut) == std::string_view::npos) __builtin_trap();
    }
  }
  return 0;
}
