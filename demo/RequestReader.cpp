#include "RequestReader.h"

#include <algorithm>
#include <charconv>

namespace quillane::demo {
namespace {

constexpr std::chrono::milliseconds kIdle{30'000};

// Reads more bytes into `carry`; false at the connection's end.
bool ReadMore(Channel& channel, std::string& carry) {
  char buffer[16 * 1024];
  const std::size_t got = channel.ReadSome(buffer, sizeof buffer, kIdle);
  if (got == 0) return false;
  carry.append(buffer, got);
  return true;
}

ReadOutcome Refuse(int status, RecordedRequest request = {}) {
  ReadOutcome outcome;
  outcome.kind = ReadOutcome::Kind::Refused;
  outcome.refusalStatus = status;
  outcome.request = std::move(request);
  return outcome;
}

// Splits the head into the request line and the header lines; false for a malformed line.
bool ParseHead(RecordedRequest& request) {
  std::string_view rest(request.head);
  rest.remove_suffix(4);  // the CR LF that ends the last line and the empty line
  const std::size_t lineEnd = rest.find("\r\n");
  request.requestLine = std::string(rest.substr(0, lineEnd));
  if (lineEnd != std::string_view::npos) {
    std::string_view lines = rest.substr(lineEnd + 2);
    while (true) {
      const std::size_t end = lines.find("\r\n");
      request.headerLines.emplace_back(lines.substr(0, end));
      if (end == std::string_view::npos) break;
      lines.remove_prefix(end + 2);
    }
  }
  const std::string& line = request.requestLine;
  const std::size_t first = line.find(' ');
  const std::size_t last = line.rfind(' ');
  if (first == std::string::npos || first == last || first == 0) return false;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, last - first - 1);
  return line.compare(last + 1, std::string::npos, "HTTP/1.1") == 0 ||
         line.compare(last + 1, std::string::npos, "HTTP/1.0") == 0;
}

// A request head is text: a control byte other than CR, LF and tab means the peer speaks
// something else (a TLS hello on the plain port), and waiting for a blank line is pointless.
bool LooksLikeText(std::string_view bytes) {
  return std::none_of(bytes.begin(), bytes.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\r' && u != '\n' && u != '\t') || u == 0x7F;
  });
}

}  // namespace

ReadOutcome ReadRequest(Channel& channel, std::string& carry) {
  std::size_t headEnd;
  while ((headEnd = carry.find("\r\n\r\n")) == std::string::npos) {
    if (carry.size() > kMaxRequestHead) return Refuse(431);
    if (!LooksLikeText(carry)) return Refuse(400);
    if (!ReadMore(channel, carry)) return {};
  }
  if (headEnd + 4 > kMaxRequestHead) return Refuse(431);
  RecordedRequest request;
  request.secure = channel.secure();
  request.head = carry.substr(0, headEnd + 4);
  carry.erase(0, headEnd + 4);
  if (!ParseHead(request)) return Refuse(400, std::move(request));
  if (request.Header("Transfer-Encoding")) return Refuse(501, std::move(request));

  std::size_t length = 0;
  if (const auto text = request.Header("Content-Length")) {
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
    if (error != std::errc() || end != text->data() + text->size()) {
      return Refuse(400, std::move(request));
    }
    if (length > kMaxRequestBody) return Refuse(413, std::move(request));
  }
  if (length > 0 && request.Header("Expect") == "100-continue" && carry.empty()) {
    if (!channel.WriteAll("HTTP/1.1 100 Continue\r\n\r\n")) return {};
  }
  while (carry.size() < length) {
    if (!ReadMore(channel, carry)) return {};
  }
  request.body = carry.substr(0, length);
  carry.erase(0, length);
  ReadOutcome outcome;
  outcome.kind = ReadOutcome::Kind::Request;
  outcome.request = std::move(request);
  return outcome;
}

}  // namespace quillane::demo
