#pragma once

// What the local site hands to its route handlers and what they answer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillane::demo {

// One request exactly as it arrived on the wire.
struct RecordedRequest {
  bool secure = false;                   // arrived over TLS
  std::string head;                      // request line to the empty line, CR LF included
  std::string requestLine;               // "GET /x HTTP/1.1"
  std::string method;                    // the request line up to its first blank
  std::string target;                    // between the first and the last blank, as sent
  std::vector<std::string> headerLines;  // in order, without CR LF
  std::string body;
  // The connection it arrived on, numbered from 1 in the order the site accepted them: requests
  // with the same number came over one connection.
  std::uint64_t connection = 0;

  // The target up to its query or fragment.
  std::string Path() const;
  // The query text after "?", without a fragment; empty without one.
  std::string Query() const;
  // The value of the first header line of that name (ASCII case ignored), trimmed.
  std::optional<std::string> Header(std::string_view name) const;
};

using DemoRequest = RecordedRequest;

// One step of a body told as it goes (a live stream): bytes to send, or how the body ends. Every
// step first waits for `due` (the clock's epoch: at once).
struct BodyStep {
  enum class Kind {
    Send,   // one chunk of `bytes`
    End,    // the last chunk: the body is whole
    Reset,  // the connection is torn down with a reset (TCP RST)
    Stall,  // nothing more is sent; the connection stays open until the client leaves
  };
  Kind kind = Kind::End;
  std::string bytes;
  std::chrono::steady_clock::time_point due{};
};

struct DemoResponse {
  int status = 200;
  std::string reason;                    // empty: the usual phrase of the status
  std::vector<std::string> headerLines;  // sent in order after the status line, without CR LF
  std::string body;
  // A body produced piece by piece after `body` (slow and huge bodies): called with 0, 1, ...
  // until it gives nullopt. `pieceDelay` passes before each piece.
  std::function<std::optional<std::string>(std::size_t)> piece;
  std::chrono::milliseconds pieceDelay{0};
  // When set, piece `index` goes out no earlier than this long after `body` went out (a live
  // stream's pace, kept against one clock rather than summed from delays). Asked only for the
  // pieces that `piece` gives.
  std::function<std::chrono::milliseconds(std::size_t)> pieceDue;
  // The Content-Length to announce when `piece` is set; nullopt: none, the body is sent chunked
  // (Transfer-Encoding: chunked), each piece a chunk.
  std::optional<std::uint64_t> contentLength;
  // A body without a length known in advance, sent chunked after `body`: asked for its next step
  // until a step other than Send.
  std::function<BodyStep()> nextStep;
  // After the body and its pieces the connection is torn down with a reset (TCP RST), as by a
  // server that fails in the middle of an answer.
  bool resetAfterBody = false;
};

using DemoHandler = std::function<DemoResponse(const DemoRequest&)>;

// The value of a "name=value" item of a query (no percent-decoding); empty when absent.
std::string QueryValue(std::string_view query, std::string_view name);

// A page response with the HTML content type.
DemoResponse HtmlResponse(int status, std::string body);

}  // namespace quillane::demo
