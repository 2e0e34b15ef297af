#pragma once

// The wire side of the request engine: one exchange over libcurl, redirects followed by our own
// loop, under the plan's transfer limits, abandoned when the thread's cancel source says so.
// The caller has already built every text it sends. Internal to the request engine.

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/FetchFailure.h"
#include "http/StreamFetch.h"
#include "http/TransferLimits.h"
#include "http/detail/Method.h"
#include "text/Text.h"

namespace quillane {

struct TransferPlan {
  bool secure = false;    // TLS to the first host
  Text host;              // connect to this host ...
  std::int32_t port = 0;  // ... on this port (0: the scheme's default)
  Text target;            // the request target of the first hop, sent exactly as it stands
  Method method = Method::Get;
  Bytes body;        // sent by every method but HEAD (by GET only when not empty)
  Text headerBlock;  // lines joined by CR LF, sent in order
  Text agent;        // the User-Agent, unless the block carries its own line
  Text proxy;        // "host:port"; empty for a direct connection
  bool useProcessCookies = true;
  bool followRedirects = true;
  TransferLimits limits;
  std::string caFile;  // PEM of the trusted authorities; empty: the system's

  // Settings of the second engine. Their defaults leave the exchange as described above.
  // A request object's share: its cookie jar (used when the process's store is not) and its
  // connections, which stay open for its next exchange.
  CURLSH* clientShare = nullptr;
  // Sent as the Cookie line (after the jar's cookies, in the same line) on hops to the first
  // origin; set even when empty.
  std::optional<Text> cookieLine;
  bool proxyForEveryScheme = false;  // the proxy also carries TLS when the first hop is plain
  Text proxyUser;                    // Basic credentials for the proxy, when not empty
  Text proxyPassword;
  bool checkCertificates = true;  // false: TLS without any certificate or host name check

  // A stream: the final response's body goes to the sink as it arrives, when its status is 2xx,
  // instead of into the outcome, and no body limit applies. The sink's answer may end the
  // exchange as stopped or failed, and so does the thread's stop source.
  std::function<StreamWrite(std::string_view)> bodySink;
};

struct TransferOutcome {
  bool completed = false;  // a whole final response arrived within the limits
  Bytes body;              // the final response's body; empty unless completed
  Text responseHeaders;    // the final response's raw header block; empty unless completed
  // Why the exchange is not a success: set when it did not complete, and when it completed with a
  // final status outside 2xx (the body and headers of that response are kept then).
  std::optional<FetchFailure> failure;
  // A stream ended by its sink or by the thread's stop source; no failure then.
  bool stopped = false;
};

TransferOutcome RunTransfer(const TransferPlan& plan);

}  // namespace quillane
