#pragma once

#include <string_view>

namespace quillane {

// True when the text holds a control byte (below 0x20, or 0x7F) that would end or split a line
// on the wire. A tab is allowed where it may stand inside a header line.
bool HasControlByte(std::string_view text, bool allowTab = false);

}  // namespace quillane
