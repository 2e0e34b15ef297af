/*
 * Decodes chunked transfer framing from the front of a buffer that may still be arriving. Each
 * loop reads a hexadecimal size line, checks that the chunk's data and its closing CRLF are all
 * present, and appends the data. It stops quietly when bytes run out, flags anything that is not
 * framing, and ends at the zero-size chunk.
 */
#include "ChunkedBody.h"

namespace quillane::demo_test {
namespace {

// The value of one hexadecimal digit in either case, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ChunkedBody DecodeChunked(std::string_view framed) {
  ChunkedBody body;
  std::size_t at = 0;
  while (true) {
    const std::size_t lineEnd = framed.find("\r\n", at);
    // No whole size line has arrived yet: the chunks decoded so far are returned, with neither
    // last nor malformed set.
    if (lineEnd == std::string_view::npos) return body;
    const std::string_view sizeText = framed.substr(at, lineEnd - at);
    std::size_t size = 0;
    for (const char c : sizeText) {
      const int digit = HexDigit(c);
      // The size is refused once it exceeds 2^40 before another digit is taken, so size * 16
      // cannot overflow.
      if (digit < 0 || size > (std::size_t{1} << 40)) {
        body.malformed = true;
        return body;
      }
      size = size * 16 + static_cast<std::size_t>(digit);
    }
    if (sizeText.empty()) {
      body.malformed = true;
      return body;
    }
    const std::size_t dataAt = lineEnd + 2;
    // The chunk or its CRLF is cut short, so it is left out and more may still come.
    if (framed.size() < dataAt + size + 2) return body;
    if (framed.substr(dataAt + size, 2) != "\r\n") {
      body.malformed = true;
      return body;
    }
    // The zero chunk must be followed directly by CRLF; rest counts every byte after it.
    if (size == 0) {
      body.last = true;
      body.rest = framed.size() - (dataAt + 2);
      return body;
    }
    body.data.append(framed.substr(dataAt, size));
    body.chunks.push_back(size);
    at = dataAt + size + 2;
  }
}

}  // namespace quillane::demo_test
