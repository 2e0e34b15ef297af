/*
 * Reads the status code out of a status line by hand and answers 0, never an error, for anything
 * malformed.
 */
#include "http/detail/StatusCode.h"

namespace quillane {

int StatusCodeOf(std::string_view statusLine) {
  if (!statusLine.starts_with("HTTP/")) return 0;
  const std::size_t blank = statusLine.find(' ');
  // This rejects a line with fewer than three bytes after its first blank: "HTTP/1.1 20" has its
  // blank at 8, and 12 > 11.
  if (blank == std::string_view::npos || blank + 4 > statusLine.size()) return 0;
  int status = 0;
  for (std::size_t i = blank + 1; i < blank + 4; ++i) {
    const char c = statusLine[i];
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

}  // namespace quillane
