/*
 * Parses an address into the parts a request connects with, using libcurl's URL parser. Only http
 * and https with a non-empty host and a port in 1..65535 give a result; every other input gives
 * nullopt. Part copies each string libcurl hands out and frees it.
 */
#include "http/ComUrl.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "http/CurlGlobal.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

using UrlPtr = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string copy(value);
  curl_free(value);
  return copy;
}

}  // namespace

std::optional<ComAddress> ParseComAddress(std::string_view url) {
  // A zero byte would cut the c_str copy short, so libcurl would parse a different address from
  // the one given.
  if (url.find('\0') != std::string_view::npos) return std::nullopt;
  EnsureCurlGlobalInit();
  UrlPtr parsed(curl_url(), &curl_url_cleanup);
  if (!parsed) return std::nullopt;
  const std::string copy(url);
  // Blanks are sent escaped, as the request object escaped them; no scheme is guessed.
  if (curl_url_set(parsed.get(), CURLUPART_URL, copy.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK) {
    return std::nullopt;
  }
  const auto scheme = Part(parsed.get(), CURLUPART_SCHEME);
  const auto host = Part(parsed.get(), CURLUPART_HOST);
  const auto port = Part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty() || !port) {
    return std::nullopt;
  }
  ComAddress address;
  address.secure = *scheme == "https";
  address.host = text::ToLower(*host);
  address.port = text::ToInteger(*port);
  if (address.port < 1 || address.port > 65535) return std::nullopt;
  // The full URL carries the escaped path and query; the target is what follows the origin.
  const auto full = Part(parsed.get(), CURLUPART_URL);
  const auto path = Part(parsed.get(), CURLUPART_PATH, CURLU_URLENCODE);
  if (!full || !path) return std::nullopt;
  address.target = *path;
  if (const auto query = Part(parsed.get(), CURLUPART_QUERY, CURLU_URLENCODE)) {
    address.target += "?" + *query;
  }
  return address;
}

}  // namespace quillane
