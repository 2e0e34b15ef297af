#pragma once

// The limits every exchange of the request engine runs under, so that no server can hold the
// program or its memory for ever. An exchange that passes one of them counts as failed.

#include <chrono>
#include <cstdint>

namespace quillane {

struct TransferLimits {
  std::chrono::milliseconds connectTimeout{60'000};   // TCP and TLS set-up of one connection
  std::chrono::milliseconds idleTimeout{30'000};      // no byte received for this long
  std::uint64_t maxBodyBytes = 256ull * 1024 * 1024;  // a longer body fails the exchange
  int maxRedirects = 10;                              // hops followed; one more fails it
};

// The limits in force for the process.
TransferLimits CurrentTransferLimits();

// Replaces the limits for exchanges that start from now on (tests shorten them).
void SetTransferLimits(const TransferLimits& limits);

}  // namespace quillane
