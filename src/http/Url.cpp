/*
 * Splits addresses by text rules. Positions from the text helpers count from 1 and -1 means not
 * found, which the substr offsets below account for.
 */
#include "http/Url.h"

#include <array>

#include "http/detail/Method.h"
#include "text/TextBetween.h"
#include "text/TextOps.h"

namespace quillane {

bool IsSecureAddress(std::string_view url) {
  return text::ToLower(text::Left(url, 8)) == "https://";
}

Text UrlHost(std::string_view url, bool keepPort) {
  Text t = text::ToLower(url);
  // A trailing slash gives the host an end marker when the address has no path.
  if (t.empty() || t.back() != '/') t += '/';
  Text host;
  if (text::Left(t, 8) == "https://") {
    host = TextBetween(t, "https://", "/");
  } else {
    if (text::Find(t, "http://") == -1) t.insert(0, "http://");
    host = TextBetween(t, "http://", "/");
  }
  if (!keepPort) {
    const int colon = text::Find(host, ":");
    if (colon != -1) host = text::Left(host, colon - 1);
  }
  return host;
}

std::int32_t UrlPort(std::string_view url) {
  const Text host = UrlHost(url, true);
  const int colon = text::FindFromEnd(host, ":");
  if (colon != -1) {
    // For the host example.com:8080 the last colon is at 12, and the text from offset 12 is 8080.
    return text::ToInteger(std::string_view(host).substr(static_cast<std::size_t>(colon)));
  }
  return text::ToLower(text::Left(url, 5)) == "https" ? 443 : 80;
}

Text UrlPath(std::string_view url) {
  const Text host = UrlHost(url);
  int from = text::Find(url, host, 1, true);
  if (from < 1) from = 1;
  const int slash = text::Find(url, "/", from);
  if (slash == -1) return "/";
  return Text(url.substr(static_cast<std::size_t>(slash - 1)));
}

int EffectiveMethodIndex(int index) {
  return static_cast<int>(MethodOf(index));
}

Text RequestMethod(int index) {
  return Text(MethodVerb(MethodOf(index)));
}

}  // namespace quillane
