#pragma once

// A body sent with Transfer-Encoding: chunked, read back as far as it has arrived.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillane::demo_test {

struct ChunkedBody {
  std::string data;                 // the chunks' data, joined
  std::vector<std::size_t> chunks;  // the size of each whole chunk, in order (not the last)
  bool last = false;                // the last chunk (size 0) and its empty line arrived
  bool malformed = false;           // something that is not chunked framing came
  std::size_t rest = 0;             // bytes after the last chunk (a next answer, or more)
};

// Decodes the whole chunks at the start of `framed`; a chunk cut short is left out.
ChunkedBody DecodeChunked(std::string_view framed);

}  // namespace quillane::demo_test
