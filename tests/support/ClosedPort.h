#pragma once

// A port of 127.0.0.1 that is bound but never listens, so a connection to it is refused for as
// long as the object lives (a port merely found free could be taken by someone else).

#include <cstdint>

namespace quillane::support {

class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  std::uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace quillane::support
