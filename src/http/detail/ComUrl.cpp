#include "http/detail/ComUrl.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "http/detail/CurlGlobal.h"
#include "http/detail/CurlUrl.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// Blanks, control bytes and bytes of 0x80 and above as %XX, the rest as written: a request line
// holds none of them raw.
std::string EscapeForRequestLine(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) {
      escaped += '%';
      escaped += kHex[u >> 4];
      escaped += kHex[u & 0x0F];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::optional<ComAddress> ParseComAddress(std::string_view url) {
  if (url.find('\0') != std::string_view::npos) return std::nullopt;
  EnsureCurlGlobalInit();
  const CurlUrlPtr parsed = NewCurlUrl();
  if (!parsed) return std::nullopt;
  const std::string copy(url);
  // Blanks are sent escaped, as the request object escaped them; no scheme is guessed.
  if (curl_url_set(parsed.get(), CURLUPART_URL, copy.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK) {
    return std::nullopt;
  }
  const auto scheme = CurlUrlPart(parsed.get(), CURLUPART_SCHEME);
  const auto host = CurlUrlPart(parsed.get(), CURLUPART_HOST);
  const auto port = CurlUrlPart(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty() || !port) {
    return std::nullopt;
  }
  ComAddress address;
  address.secure = *scheme == "https";
  address.host = text::ToLower(*host);
  address.port = text::ToInteger(*port);
  if (address.port < 1 || address.port > 65535) return std::nullopt;
  const auto path = CurlUrlPart(parsed.get(), CURLUPART_PATH);
  if (!path) return std::nullopt;
  address.target = EscapeForRequestLine(*path);
  if (const auto query = CurlUrlPart(parsed.get(), CURLUPART_QUERY)) {
    address.target += "?" + EscapeForRequestLine(*query);
  }
  return address;
}

}  // namespace quillane
