/*
 * Copies one part of a libcurl-parsed URL into an owned string.
 */
#include "http/detail/CurlUrl.h"

namespace quillane {

std::optional<std::string> CurlUrlPart(CURLU* url, CURLUPart part, unsigned flags) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  // Copied before curl_free releases libcurl's buffer.
  std::string copy(value);
  curl_free(value);
  return copy;
}

}  // namespace quillane
