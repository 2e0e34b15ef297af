#pragma once

// The time-out rule of the second request engine: one number of seconds for resolving,
// connecting, sending and receiving.

#include <chrono>

namespace quillane {

struct ComTimeouts {
  std::chrono::milliseconds connect;   // resolving the name and setting up TCP and TLS
  std::chrono::milliseconds transfer;  // the longest wait for sending or receiving data
};

// -1: the request object's own values (60 s to connect, 30 s to send and to receive); below 1:
// 15 s for everything; otherwise that many seconds for everything.
ComTimeouts ComTimeoutsFor(int timeoutSeconds);

}  // namespace quillane
