#include "FixedAnswerServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/LoopbackSocket.h"

namespace quillane::support {

FixedAnswerServer::FixedAnswerServer(std::string answer) : answer_(std::move(answer)) {
  listenFd_ = BindLoopback(8, port_, "fixed answer server");
  if (::pipe2(wakeFds_, O_CLOEXEC) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("fixed answer server: no pipe");
  }
  thread_ = std::thread([this] { Serve(); });
}

FixedAnswerServer::~FixedAnswerServer() {
  ::close(wakeFds_[1]);  // the read end becomes readable: Serve returns
  thread_.join();
  ::close(wakeFds_[0]);
  ::close(listenFd_);
}

std::string FixedAnswerServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

// Every connection stays open, however long it is idle, until the client closes it, sends more
// than a request head could hold, or the server goes: a client that keeps its connection for a
// later request (and a run slowed by the sanitizers) must find it there. One thread serves all
// of them, so a second client is answered while the first still holds its connection.
void FixedAnswerServer::Serve() {
  std::map<int, std::string> received;  // open connection -> bytes not yet answered
  for (;;) {
    std::vector<pollfd> entries = {{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
    for (const auto& [fd, bytes] : received)
      entries.push_back({fd, POLLIN, 0});
    if (::poll(entries.data(), entries.size(), -1) < 0) continue;
    if (entries[0].revents != 0) break;
    if (entries[1].revents & POLLIN) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        ++accepted_;
        received[fd];
      }
    }
    for (std::size_t i = 2; i < entries.size(); ++i) {
      if (entries[i].revents == 0) continue;
      const int fd = entries[i].fd;
      std::string& bytes = received[fd];
      char buffer[4096];
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      bool open = got > 0;
      if (open) bytes.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; open && (end = bytes.find("\r\n\r\n")) != std::string::npos;) {
        bytes.erase(0, end + 4);
        // A client gone meanwhile must end the connection, not the test program.
        open = ::send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(answer_.size());
      }
      if (!open || bytes.size() > 64 * 1024) {
        ::close(fd);
        received.erase(fd);
      }
    }
  }
  for (const auto& [fd, bytes] : received)
    ::close(fd);
}

}  // namespace quillane::support
