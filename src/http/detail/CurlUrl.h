#pragma once

// libcurl's URL parser, owned and queried. Internal to the request engine (includes libcurl).

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace quillane {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrlPtr = std::unique_ptr<CURLU, CurlUrlDeleter>;

// A new, empty URL handle (null when libcurl has no memory for one).
inline CurlUrlPtr NewCurlUrl() {
  return CurlUrlPtr(curl_url());
}

// A part of the parsed URL; nullopt when it has none.
std::optional<std::string> CurlUrlPart(CURLU* url, CURLUPart part, unsigned flags = 0);

}  // namespace quillane
