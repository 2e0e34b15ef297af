#pragma once

// The limits every exchange of the request engines runs under, so that no server can hold the
// program or its memory for ever. An exchange that passes one of them counts as failed. They
// travel in the connection's settings (http/ConnectionSettings.h).

#include <chrono>
#include <cstdint>

namespace quillane {

struct TransferLimits {
  std::chrono::milliseconds connectTimeout{60'000};  // TCP and TLS set-up of one connection
  std::chrono::milliseconds idleTimeout{30'000};     // no byte received for this long
  // A longer body fails the exchange. Real pages are well under 1 MiB; decoding a page's
  // configuration costs several times its size, so the limit also bounds the lookup's memory.
  std::uint64_t maxBodyBytes = 32ull * 1024 * 1024;
  // A longer header (status line and header lines, of every response of one request) fails the
  // exchange. Far above what a site sends, and below libcurl's own 300 KiB, so that this limit
  // is the one that speaks; libcurl still refuses a single header line over 100 KiB first.
  std::uint64_t maxHeaderBytes = 256ull * 1024;
  int maxRedirects = 10;  // hops followed; one more fails it
};

}  // namespace quillane
