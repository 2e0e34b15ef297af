#include <algorithm>

#include "http/InetFetch.h"
#include "room/RoomStreamResolver.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// A control character in the address would end the request line early and let the rest of the
// text go out as header lines of its own; such an address is never sent.
bool HasControlCharacter(const Text& address) {
  return std::any_of(address.begin(), address.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

Text FetchPageText(const Text& address) {
  if (HasControlCharacter(address)) return {};
  return text::BytesToText(InetFetch(address).body);
}

}  // namespace quillane
