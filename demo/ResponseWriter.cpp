/*
 * Writes one HTTP/1.1 response: the head, then the fixed `body`, then either timed steps from
 * `nextStep` or indexed pieces from `piece`. WriteResponse chooses between Content-Length and
 * chunked framing once, and the body writers follow that choice. Every wait goes through the
 * Channel, so it ends when the site stops or the peer leaves. The return value tells the caller
 * whether the connection may carry another request.
 */
#include "ResponseWriter.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace quillane::demo {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Works on ASCII only: 'A' to 'Z' are lowered by adding 32, and all other bytes compare as
    // they are.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// Waits for `due` unless it has passed; false when the site stops or the peer has gone.
bool PauseUntil(Channel& channel, std::chrono::steady_clock::time_point due) {
  // Rounded up so that a remainder under 1 ms still waits 1 ms rather than returning early. A due
  // time already past returns true without pausing.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
  return left.count() <= 0 || channel.Pause(left);
}

std::string Hex(std::size_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  do {
    // Digits are prepended lowest first, so 300 gives "12c" and 0 gives "0".
    hex.insert(hex.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return hex;
}

// One chunk in one write: a write of its own for the size line would cost a packet of its own.
bool WriteChunk(Channel& channel, std::string_view data) {
  if (data.empty()) return true;  // an empty chunk would end the body
  // For example, a 300-byte chunk goes out as "12c\r\n", then the bytes, then "\r\n".
  std::string chunk = Hex(data.size()) + "\r\n";
  chunk.reserve(chunk.size() + data.size() + 2);
  chunk += data;
  chunk += "\r\n";
  return channel.WriteAll(chunk);
}

bool WriteLastChunk(Channel& channel) {
  return channel.WriteAll("0\r\n\r\n");
}

// Holds the connection open, sending nothing, until the client leaves or the site stops.
void Stall(Channel& channel) {
  // Returns only once Pause fails; WriteSteps then reports the body as failed.
  while (channel.Pause(std::chrono::hours(1))) {
  }
}

enum class BodyEnd { Whole, Reset, Failed };

BodyEnd WriteSteps(Channel& channel, const DemoResponse& response) {
  while (true) {
    const BodyStep step = response.nextStep();
    // Every step first waits for its own due time, so the response is paced by the times the steps
    // carry.
    if (!PauseUntil(channel, step.due)) return BodyEnd::Failed;
    switch (step.kind) {
      case BodyStep::Kind::Send:
        if (!WriteChunk(channel, step.bytes)) return BodyEnd::Failed;
        break;
      case BodyStep::Kind::End:
        return WriteLastChunk(channel) ? BodyEnd::Whole : BodyEnd::Failed;
      // The chunked body is left without its last chunk; WriteResponse then asks the channel to
      // reset on close.
      case BodyStep::Kind::Reset:
        return BodyEnd::Reset;
      case BodyStep::Kind::Stall:
        Stall(channel);
        return BodyEnd::Failed;
    }
  }
}

BodyEnd WritePieces(Channel& channel, const DemoResponse& response, bool chunked) {
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t index = 0;; ++index) {
    // The delay comes before every call to piece, including the final call that returns nullopt.
    if (response.pieceDelay.count() > 0 && !channel.Pause(response.pieceDelay))
      return BodyEnd::Failed;
    const std::optional<std::string> piece = response.piece(index);
    if (!piece) break;
    // pieceDue is counted from the start of WritePieces, not from the previous piece. A piece that
    // is already late is sent without waiting.
    if (response.pieceDue && !PauseUntil(channel, start + response.pieceDue(index)))
      return BodyEnd::Failed;
    if (!(chunked ? WriteChunk(channel, *piece) : channel.WriteAll(*piece))) return BodyEnd::Failed;
  }
  // Skipping the last chunk leaves the body cut off rather than ended.
  if (response.resetAfterBody) return BodyEnd::Reset;
  if (chunked && !WriteLastChunk(channel)) return BodyEnd::Failed;
  return BodyEnd::Whole;
}

}  // namespace

std::string ReasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      // Used for any status not listed above when the response carries no reason of its own.
      return "Status";
  }
}

bool WriteResponse(Channel& channel, const DemoResponse& response, bool headRequest,
                   bool closeAfter) {
  // 1xx, 204 and 304 responses get neither a framing header nor a body.
  const bool bodiless = response.status < 200 || response.status == 204 || response.status == 304;
  // When the response's own header lines already give a Content-Length, no framing header is added
  // and the body is written unchunked.
  const bool announced = std::any_of(
      response.headerLines.begin(), response.headerLines.end(),
      [](const std::string& line) { return StartsWithIgnoringCase(line, "Content-Length:"); });
  // For example, a plain 3-byte body gets "Content-Length: 3". Steps, or pieces without a declared
  // total, get chunked framing instead.
  const bool unknownLength = response.nextStep || (response.piece && !response.contentLength);
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     (response.reason.empty() ? ReasonPhrase(response.status) : response.reason) +
                     "\r\n";
  for (const std::string& line : response.headerLines)
    head += line + "\r\n";
  bool chunked = false;
  if (!bodiless && !announced) {
    if (unknownLength) {
      head += "Transfer-Encoding: chunked\r\n";
      chunked = true;
    } else {
      // With pieces, the header carries the declared contentLength; otherwise it carries the size
      // of `body`.
      const std::uint64_t length = response.piece ? *response.contentLength : response.body.size();
      head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
  }
  if (closeAfter) head += "Connection: close\r\n";
  head += "\r\n";
  if (!channel.WriteAll(head)) return false;
  // A HEAD request or a bodiless status sends the head alone. The connection stays usable unless
  // closeAfter is set.
  if (headRequest || bodiless) return !closeAfter;
  if (!(chunked ? WriteChunk(channel, response.body) : channel.WriteAll(response.body)))
    return false;
  BodyEnd end = BodyEnd::Whole;
  if (response.nextStep) {
    end = WriteSteps(channel, response);
  } else if (response.piece) {
    end = WritePieces(channel, response, chunked);
  }
  if (end == BodyEnd::Reset) channel.ResetOnClose();
  // Only a whole body on a connection not marked for closing allows another request.
  return end == BodyEnd::Whole && !closeAfter;
}

}  // namespace quillane::demo
