#pragma once

// What one request of an exchange collects while libcurl runs it: the body and the header under
// their size limits, the latest response's header block, and when bytes last moved, for the idle
// limit.
// Internal to the request engine (includes libcurl).

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "http/StreamFetch.h"
#include "text/Text.h"

namespace quillane {

struct HopReceiver {
  using Clock = std::chrono::steady_clock;

  Bytes body;
  Text headers;
  bool inHeaders = false;
  bool headerEnded = false;  // the latest response's header block is whole
  std::uint64_t maxBody = 0;
  bool bodyTooLarge = false;      // the body limit ended the request
  std::uint64_t headerBytes = 0;  // of every response of the request so far
  std::uint64_t maxHeader = 0;
  bool headerTooLarge = false;  // the header limit ended the request
  bool idleExpired = false;     // the idle limit ended the request
  bool cancelled = false;       // the thread's stop source ended it
  bool stopped = false;         // the body sink asked to stop
  bool sinkFailed = false;      // the body sink could not take the data
  int status = 0;               // of the latest response's status line
  // Where a 2xx body goes instead of `body`.
  const std::function<StreamWrite(std::string_view)>* sink = nullptr;
  CURL* handle = nullptr;
  std::chrono::milliseconds idleLimit{0};
  std::optional<Clock::time_point> lastActivity;  // set once the connection stands
  curl_off_t lastSent = 0;
  char errorText[CURL_ERROR_SIZE] = {};  // libcurl's own words for a failure
};

// CURLOPT_WRITEFUNCTION: hands a 2xx body to the sink, or appends to the body and ends the request
// past the body limit; ends it when the stop flag is set.
std::size_t ReceiveBody(char* data, std::size_t size, std::size_t count, void* receiver);

// CURLOPT_HEADERFUNCTION: keeps the header block of the latest response, each line ending in
// CR LF whatever the server ended it with; ends the request past the header limit.
std::size_t ReceiveHeader(char* data, std::size_t size, std::size_t count, void* receiver);

// CURLOPT_XFERINFOFUNCTION: ends a request on which no byte has moved for the idle limit, or that
// was cancelled or stopped.
int WatchIdleTime(void* receiver, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent);

}  // namespace quillane
