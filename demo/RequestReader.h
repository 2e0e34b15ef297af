#pragma once

// Reads one HTTP/1.1 request from a connection byte for byte as it arrives: the request line is
// split at its first and last blank only (so a target with blanks survives), header lines are
// kept raw and in order, and every part has a limit.

#include <string>

#include "Channel.h"
#include "DemoTypes.h"

namespace quillane::demo {

inline constexpr std::size_t kMaxRequestHead = 64 * 1024;
inline constexpr std::size_t kMaxRequestBody = 32 * 1024 * 1024;

struct ReadOutcome {
  enum class Kind { Request, Closed, Refused } kind = Kind::Closed;
  RecordedRequest request;  // for Request (and as far as read for Refused)
  int refusalStatus = 0;    // for Refused: 400, 413, 431 or 501
};

// `carry` holds bytes read past the previous request on the same connection.
ReadOutcome ReadRequest(Channel& channel, std::string& carry);

}  // namespace quillane::demo
