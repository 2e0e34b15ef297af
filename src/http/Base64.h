#pragma once

#include <string_view>

#include "text/Text.h"

namespace quillane {

// Standard Base64 (RFC 4648 section 4) with padding and no line breaks.
Text Base64Encode(std::string_view bytes);

}  // namespace quillane
