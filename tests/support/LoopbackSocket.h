#pragma once

// A TCP socket bound to a free port of 127.0.0.1, for the small servers of the tests.

#include <cstdint>
#include <string>

namespace quillane::support {

// Binds a new socket to 127.0.0.1 on a free port and, when `backlog` is above 0, listens on it.
// Sets `port`; throws std::runtime_error naming `who` when that fails.
int BindLoopback(int backlog, std::uint16_t& port, const std::string& who);

}  // namespace quillane::support
