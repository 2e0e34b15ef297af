#include "FixedAnswerServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

#include "support/LoopbackSocket.h"

namespace quillane::support {

FixedAnswerServer::FixedAnswerServer(std::string answer) : answer_(std::move(answer)) {
  listenFd_ = BindLoopback(8, port_, "fixed answer server");
  thread_ = std::thread([this] { Serve(); });
}

FixedAnswerServer::~FixedAnswerServer() {
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);  // wakes the accept
  thread_.join();
  ::close(listenFd_);
}

std::string FixedAnswerServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

// One connection at a time: the tests make their exchanges one after the other. A connection
// left idle for a moment gives way to the next one.
void FixedAnswerServer::Serve() {
  while (!stopping_) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    ++accepted_;
    std::string received;
    char buffer[4096];
    bool open = true;
    while (open && !stopping_) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 200) <= 0) break;
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      received.append(buffer, static_cast<std::size_t>(got));
      if (received.size() > 64 * 1024) break;
      for (std::size_t end; open && (end = received.find("\r\n\r\n")) != std::string::npos;) {
        received.erase(0, end + 4);
        open = ::write(fd, answer_.data(), answer_.size()) == static_cast<ssize_t>(answer_.size());
      }
    }
    ::close(fd);
  }
}

}  // namespace quillane::support
