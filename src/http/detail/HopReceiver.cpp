#include "http/detail/HopReceiver.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "http/detail/HeaderLookup.h"
#include "http/detail/StatusCode.h"
#include "http/detail/StopWatch.h"

namespace quillane {
namespace {

// The body's announced length from a "Content-Length:" header line, if the line is one.
std::optional<std::uint64_t> ContentLengthOf(std::string_view line) {
  const std::optional<std::string_view> value = HeaderLineValue(line, "Content-Length");
  if (!value) return std::nullopt;
  std::uint64_t length = 0;
  std::size_t digits = 0;
  for (; digits < value->size() && digits < 19; ++digits) {
    const char c = (*value)[digits];
    if (c < '0' || c > '9') break;
    length = length * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (digits == 0) return std::nullopt;
  return length;
}

// Marks that bytes moved, once the connection stands (before, the connect time-out rules).
void NoteActivity(HopReceiver& receiver) {
  if (receiver.lastActivity) receiver.lastActivity = HopReceiver::Clock::now();
}

}  // namespace

std::size_t ReceiveBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* receiver = static_cast<HopReceiver*>(user);
  const std::size_t length = size * count;
  if (CurrentTransferStopped()) {
    receiver->cancelled = true;
    return 0;
  }
  if (receiver->sink != nullptr && receiver->status >= 200 && receiver->status <= 299) {
    NoteActivity(*receiver);
    switch ((*receiver->sink)(std::string_view(data, length))) {
      case StreamWrite::Continue:
        return length;
      case StreamWrite::Stop:
        receiver->stopped = true;
        return 0;
      case StreamWrite::Fail:
        break;
    }
    receiver->sinkFailed = true;
    return 0;
  }
  if (receiver->body.size() + length > receiver->maxBody) {
    receiver->bodyTooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  NoteActivity(*receiver);
  receiver->body.append(data, length);
  return length;
}

// Each status line starts a new block (interim 1xx responses and a proxy's CONNECT answer are
// dropped that way); trailers are not headers. Every line of the block ends in CR LF.
std::size_t ReceiveHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* receiver = static_cast<HopReceiver*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  NoteActivity(*receiver);
  receiver->headerBytes += length;
  if (receiver->headerBytes > receiver->maxHeader) {
    receiver->headerTooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  if (line.starts_with("HTTP/")) {
    receiver->headers.clear();
    receiver->inHeaders = true;
    receiver->headerEnded = false;
    receiver->status = StatusCodeOf(line);
  }
  // The body goes into one buffer of the announced size (within the body limit): no regrowth and
  // copying of a large page as it arrives.
  if (receiver->inHeaders && receiver->sink == nullptr) {
    if (const auto announced = ContentLengthOf(line);
        announced && *announced <= receiver->maxBody && receiver->body.empty()) {
      receiver->body.reserve(static_cast<std::size_t>(*announced));
    }
  }
  if (receiver->inHeaders) {
    // libcurl passes each line with the server's own ending; the block keeps CR LF throughout,
    // so that a line ending in LF alone is read like any other (Location, Set-Cookie).
    std::string_view content = line;
    if (content.ends_with('\n')) content.remove_suffix(1);
    if (content.ends_with('\r')) content.remove_suffix(1);
    receiver->headers.append(content);
    receiver->headers += "\r\n";
    if (content.empty()) {
      receiver->inHeaders = false;
      receiver->headerEnded = true;
    }
  }
  return length;
}

// libcurl's own low-speed check averages over several seconds and so fires late; this one counts
// from the last byte, or from the moment the connection (TLS included) stood. libcurl calls it
// at least once a second.
int WatchIdleTime(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
  auto* receiver = static_cast<HopReceiver*>(user);
  if (CurrentTransferStopped()) {
    receiver->cancelled = true;
    return 1;
  }
  const HopReceiver::Clock::time_point now = HopReceiver::Clock::now();
  if (!receiver->lastActivity) {
    curl_off_t ready = 0;
    curl_easy_getinfo(receiver->handle, CURLINFO_PRETRANSFER_TIME_T, &ready);
    if (ready > 0) receiver->lastActivity = now;
    return 0;
  }
  if (sent != receiver->lastSent) {
    receiver->lastSent = sent;
    receiver->lastActivity = now;
  }
  if (now - *receiver->lastActivity <= receiver->idleLimit) return 0;
  receiver->idleExpired = true;
  return 1;
}

}  // namespace quillane
