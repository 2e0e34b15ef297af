/*
 * Reads the parts of a recorded request (its path, query and headers), finds one item of a query,
 * and builds an HTML page response.
 */
#include "DemoTypes.h"

#include <algorithm>

namespace quillane::demo {
namespace {

// Lowers ASCII letters only; other bytes, such as UTF-8 sequences, pass through unchanged.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return lower;
}

// Strips spaces and tabs only.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

// find_first_of yields npos when neither mark is present, and substr then keeps the whole target:
// "/g?x#y" gives "/g".
std::string RecordedRequest::Path() const {
  return target.substr(0, target.find_first_of("?#"));
}

std::string RecordedRequest::Query() const {
  const std::size_t question = target.find('?');
  if (question == std::string::npos) return {};
  const std::size_t hash = target.find('#', question);
  // "/a?b=1#f" gives "b=1"; a '#' in front of the '?' is ignored because the search starts at the
  // question mark.
  return target.substr(question + 1,
                       hash == std::string::npos ? std::string::npos : hash - question - 1);
}

// The first matching line wins and lines without a colon are skipped; "Host:  x " gives "x".
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
  const std::string wanted = Lower(name);
  for (const std::string& line : headerLines) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && Lower(line.substr(0, colon)) == wanted) {
      return std::string(Trim(std::string_view(line).substr(colon + 1)));
    }
  }
  return std::nullopt;
}

// Items split on '&' and the first match wins. An item without '=' matches by its whole text and
// gives an empty value, as "b" in "a=1&b" does, so it looks the same as a missing item.
std::string QueryValue(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    const std::size_t equals = item.find('=');
    if (item.substr(0, equals) == name) {
      return equals == std::string_view::npos ? std::string()
                                              : std::string(item.substr(equals + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

DemoResponse HtmlResponse(int status, std::string body) {
  DemoResponse response;
  response.status = status;
  response.headerLines = {"Content-Type: text/html; charset=utf-8", "Cache-Control: no-cache"};
  response.body = std::move(body);
  return response;
}

}  // namespace quillane::demo
