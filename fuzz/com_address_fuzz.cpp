// The second engine's address split (ParseComAddress) over arbitrary addresses. An address it
// takes has a non-empty lower-case host, a port of 1 to 65535 and a request target that starts
// with "/", holds no blank, control byte, byte of 0x7F or above or fragment, and so can go on a
// request line as it is; written back as an address (its host escaped), it reads as the same
// address again. An
// address with a zero byte, or without an http or https scheme, is refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "http/detail/ComUrl.h"
#include "text/TextOps.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const std::optional<quillane::ComAddress> address = quillane::ParseComAddress(url);
  if (url.find('\0') != std::string_view::npos) Check(!address);
  if (!address) return 0;

  const std::string scheme = quillane::text::ToLower(url.substr(0, url.find(':')));
  Check(scheme == (address->secure ? "https" : "http"));
  Check(!address->host.empty());
  Check(quillane::text::ToLower(address->host) == address->host);
  Check(address->port >= 1 && address->port <= 65535);
  Check(!address->target.empty() && address->target[0] == '/');
  for (const char c : address->target) {
    const auto u = static_cast<unsigned char>(c);
    Check(u > 0x20 && u < 0x7F && c != '#');
  }

  // The host comes back decoded ("0%30" reads as "00"), and is read as an address before it is
  // decoded: it goes back in escaped byte by byte, as a URL may write any host name. An IPv6
  // address in brackets is written as it is.
  std::string host;
  if (address->host.starts_with("[")) {
    host = address->host;
  } else {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : address->host) {
      const auto u = static_cast<unsigned char>(c);
      host += {'%', kHex[u >> 4], kHex[u & 0x0F]};
    }
  }
  const std::string again = std::string(address->secure ? "https://" : "http://") + host + ":" +
                            std::to_string(address->port) + address->target;
  const std::optional<quillane::ComAddress> reread = quillane::ParseComAddress(again);
  Check(reread.has_value());
  Check(reread->secure == address->secure && reread->host == address->host &&
        reread->port == address->port && reread->target == address->target);
  return 0;
}
