#pragma once

// A plain HTTP server on 127.0.0.1 that answers every request with the same bytes, exactly as
// given (also bytes the local site would never send, such as header lines ending in LF alone),
// keeps each connection open until the client closes it and counts the connections it accepts.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace quillane::support {

class FixedAnswerServer {
 public:
  // Throws std::runtime_error when it cannot listen.
  explicit FixedAnswerServer(std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  ~FixedAnswerServer();
  FixedAnswerServer(const FixedAnswerServer&) = delete;
  FixedAnswerServer& operator=(const FixedAnswerServer&) = delete;

  std::string Url() const;  // "http://127.0.0.1:PORT/"
  int Accepted() const { return accepted_; }

 private:
  void Serve();

  std::string answer_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};  // a pipe whose write end the destructor closes to end Serve
  std::uint16_t port_ = 0;
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

}  // namespace quillane::support
