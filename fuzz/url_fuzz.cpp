// The request engine's address operations over arbitrary addresses: no crash, a request target
// that always starts with "/", and a port the engine can use or reject.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  (void)quillane::IsSecureAddress(url);
  (void)quillane::UrlHost(url);
  (void)quillane::UrlHost(url, true);
  const quillane::Text path = quillane::UrlPath(url);
  if (path.empty() || path[0] != '/') __builtin_trap();
  const std::int32_t port = quillane::UrlPort(url);
  (void)port;
  return 0;
}
