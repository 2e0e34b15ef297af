/*
 * Scans text for control bytes that could split a wire line.
 */
#include "http/detail/ControlBytes.h"

#include <algorithm>

namespace quillane {

bool HasControlByte(std::string_view text, bool allowTab) {
  return std::any_of(text.begin(), text.end(), [allowTab](char c) {
    const auto u = static_cast<unsigned char>(c);
    // A tab passes only with allowTab; DEL always counts.
    return (u < 0x20 && !(allowTab && u == '\t')) || u == 0x7F;
  });
}

}  // namespace quillane
