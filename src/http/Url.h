#pragma once

// The address operations of the first request engine. They split an address by plain text rules
// rather than a standards URL parser, so that the room text goes out exactly as the user typed
// it: the host runs from the scheme to the first "/" (a query that follows the host directly
// belongs to the host, which then resolves nowhere), and the path keeps its query and fragment
// as written, unescaped.

#include <cstdint>
#include <string_view>

#include "text/Text.h"

namespace quillane {

// True when the address begins with "https://" (ASCII case ignored).
bool IsSecureAddress(std::string_view url);

// The host of the address, lower-cased; with `keepPort` a ":port" part stays attached.
Text UrlHost(std::string_view url, bool keepPort = false);

// The port to connect to: the number after the host's last ":", else 443 for an address
// beginning with "https", else 80. A port part without digits gives 0.
std::int32_t UrlPort(std::string_view url);

// The request target: the address from the first "/" after the host, letters as written, query
// and fragment included; "/" when there is none.
Text UrlPath(std::string_view url);

// The verb of a method index: 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE,
// 7 CONNECT; any other index counts as 0.
Text RequestMethod(int index);

// The method index after the out-of-range rule: indexes outside 0..7 become 0.
int EffectiveMethodIndex(int index);

}  // namespace quillane
