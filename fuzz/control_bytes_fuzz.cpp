// HasControlByte over arbitrary texts, against what it promises rather than a copy of its rule:
// a tab is the only byte that allowing tabs forgives; a text has a control byte exactly when
// one of its parts has; bytes of 0x80 and above (code page 936 text) never count; and a text of
// printable ASCII has none.
//
// Input: the first byte says where to cut the rest into two parts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "http/detail/ControlBytes.h"

namespace {

using quillane::HasControlByte;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string Without(std::string_view text, bool (*drop)(unsigned char)) {
  std::string kept;
  for (const char c : text) {
    if (!drop(static_cast<unsigned char>(c))) kept += c;
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = std::min<std::size_t>(data[0], text.size());
  const std::string_view head = text.substr(0, cut);
  const std::string_view tail = text.substr(cut);

  const bool control = HasControlByte(text);
  const bool controlBesideTabs = HasControlByte(text, true);
  Check(!controlBesideTabs || control);
  Check(controlBesideTabs ==
        HasControlByte(Without(text, [](unsigned char c) { return c == '\t'; })));
  Check(control == (HasControlByte(head) || HasControlByte(tail)));
  Check(controlBesideTabs == (HasControlByte(head, true) || HasControlByte(tail, true)));
  Check(control == HasControlByte(Without(text, [](unsigned char c) { return c >= 0x80; })));

  // Every byte moved into the printable range 0x20..0x7E.
  std::string printable(text);
  for (char& c : printable)
    c = static_cast<char>(0x20 + static_cast<unsigned char>(c) % 0x5F);
  Check(!HasControlByte(printable) && !HasControlByte(printable, true));
  return 0;
}
