#pragma once

// How the second request engine reads its address: as a standard URL (the request object's
// reading), not with the first engine's own split. Only http and https addresses are opened.

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/Text.h"

namespace quillane {

struct ComAddress {
  bool secure = false;
  Text host;              // lower case
  std::int32_t port = 0;  // the given port, else the scheme's
  Text target;            // path and query as sent (blanks and bytes >= 0x80 as %XX); no fragment
};

// nullopt for an address the request object would reject: no http or https scheme, no host,
// a port out of range, or anything a URL parser refuses.
std::optional<ComAddress> ParseComAddress(std::string_view url);

}  // namespace quillane
