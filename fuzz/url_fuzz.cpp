// The first engine's address split over arbitrary addresses. It is the engine's own split, not a
// URL parser's, so the properties are the ones it promises: a lower-case host that ends before
// the first "/" after the scheme, the same host with or without its port part, a default port
// only for a host without one, and a request target that starts with "/" and is taken from the
// address as written.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/Url.h"
#include "text/TextOps.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return quillane::text::ToLower(text.substr(0, prefix.size())) == prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);

  Check(quillane::IsSecureAddress(url) == StartsWithIgnoringCase(url, "https://"));

  const quillane::Text host = quillane::UrlHost(url);
  const quillane::Text hostAndPort = quillane::UrlHost(url, true);
  // Searched as the text model reads them: a "/" or ":" that is the second byte of a pair is
  // none.
  for (const quillane::Text* part : {&host, &hostAndPort}) {
    Check(quillane::text::Find(*part, "/") == -1);
    Check(quillane::text::ToLower(*part) == *part);
  }
  // The port part is what follows the host's first ":", and only that.
  Check(hostAndPort.starts_with(host));
  Check(hostAndPort.size() == host.size() || hostAndPort[host.size()] == ':');
  Check(quillane::text::Find(host, ":") == -1);

  const std::int32_t port = quillane::UrlPort(url);
  if (hostAndPort == host) Check(port == (StartsWithIgnoringCase(url, "https") ? 443 : 80));

  const quillane::Text path = quillane::UrlPath(url);
  Check(!path.empty() && path[0] == '/');
  Check(path == "/" || url.ends_with(path));
  return 0;
}
