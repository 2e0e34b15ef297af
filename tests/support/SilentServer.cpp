/*
 * Listens on loopback and runs AcceptLoop on its own thread. That thread keeps every accepted
 * socket in held_ and counts it in accepted_, and tests wait on that count through
 * acceptedChanged_.
 */
#include "SilentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "support/LoopbackSocket.h"

namespace quillane::support {

SilentServer::SilentServer() {
  listenFd_ = BindLoopback(16, port_, "silent server");
  thread_ = std::thread([this] { AcceptLoop(); });
}

SilentServer::~SilentServer() {
  stopping_ = true;
  // The loop sees the flag within one 50 ms poll, and the listening socket is closed only after
  // the thread has stopped.
  thread_.join();
  ::close(listenFd_);
  const std::lock_guard lock(heldMutex_);
  for (const int fd : held_)
    ::close(fd);
}

std::string SilentServer::Origin(bool secure) const {
  return std::string(secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

int SilentServer::WaitForAccepted(int count, std::chrono::milliseconds deadline) {
  std::unique_lock lock(acceptedMutex_);
  // The predicate also covers a count reached before the call and spurious wake-ups; accepted_ is
  // returned even when the deadline passes first.
  acceptedChanged_.wait_for(lock, deadline, [&] { return accepted_ >= count; });
  return accepted_;
}

// Polls in short steps so that the destructor is never kept waiting.
void SilentServer::AcceptLoop() {
  while (!stopping_) {
    pollfd entry{listenFd_, POLLIN, 0};
    if (::poll(&entry, 1, 50) <= 0) continue;
    // SOCK_CLOEXEC keeps these sockets out of programs the tests spawn.
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      const std::lock_guard lock(heldMutex_);
      held_.push_back(fd);
    }
    {
      const std::lock_guard lock(acceptedMutex_);
      // Raised under the mutex so a waiter cannot check the count and then miss this notify.
      ++accepted_;
    }
    acceptedChanged_.notify_all();
  }
}

}  // namespace quillane::support
