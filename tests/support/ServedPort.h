#pragma once

// The port serve says it serves on: its line "serving http://HOST:PORT/" on stderr.

#include <string>
#include <string_view>

namespace quillane::support {

// 0 when `err` holds no such line (yet).
inline int ServedPort(std::string_view err) {
  constexpr std::string_view kLine = "serving http://";
  const std::size_t begin = err.find(kLine);
  if (begin == std::string_view::npos) return 0;
  const std::size_t end = err.find('/', begin + kLine.size());
  if (end == std::string_view::npos) return 0;
  const std::string_view authority = err.substr(begin + kLine.size(), end - begin - kLine.size());
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) return 0;
  int port = 0;
  for (const char c : authority.substr(colon + 1)) {
    if (c < '0' || c > '9' || port > 65535) return 0;
    port = port * 10 + (c - '0');
  }
  return port;
}

}  // namespace quillane::support
