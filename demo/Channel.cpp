/*
 * Wraps one socket, with or without an OpenSSL session on it, and turns every wait into polls of
 * 100 ms so that the shared stop flag is seen within a step. Open does the TLS handshake. ReadSome
 * waits through WaitReadable and then reads once. WriteAll loops until everything is sent. Pause
 * watches only for the peer hanging up. The destructor shuts TLS down unless a reset was asked
 * for, then closes the socket.
 */
#include "Channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quillane::demo {
namespace {

constexpr std::chrono::milliseconds kStep{100};

}  // namespace

Channel::Channel(int fd, SSL_CTX* tls, const std::atomic<bool>& stopping)
    : fd_(fd), stopping_(stopping) {
  if (tls != nullptr) {
    ssl_ = SSL_new(tls);
    if (ssl_ != nullptr) SSL_set_fd(ssl_, fd_);
  }
}

Channel::~Channel() {
  if (ssl_ != nullptr) {
    if (!reset_) SSL_shutdown(ssl_);
    SSL_free(ssl_);
  }
  ::close(fd_);
}

bool Channel::Open() {
  if (ssl_ == nullptr) return true;
  return SSL_accept(ssl_) == 1;
}

bool Channel::WaitReadable(std::chrono::milliseconds idle) {
  // Bytes that TLS has already decrypted sit in OpenSSL's buffer, not in the socket, so poll would
  // not see them.
  if (ssl_ != nullptr && SSL_pending(ssl_) > 0) return true;
  // Idle time is counted in steps, not by the clock: 30 s of idle is 300 polls, and an interrupted
  // poll still uses up a step.
  for (std::chrono::milliseconds waited{0}; waited < idle; waited += kStep) {
    if (stopping_) return false;
    pollfd entry{fd_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(kStep.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

std::size_t Channel::ReadSome(char* buffer, std::size_t size, std::chrono::milliseconds idle) {
  if (!WaitReadable(idle)) return 0;
  if (ssl_ != nullptr) {
    const int got = SSL_read(ssl_, buffer, static_cast<int>(size));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
  while (true) {
    const ssize_t got = ::recv(fd_, buffer, size, 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

bool Channel::WriteAll(std::string_view data) {
  while (!data.empty()) {
    if (stopping_) return false;
    if (ssl_ != nullptr) {
      const int wrote = SSL_write(ssl_, data.data(), static_cast<int>(data.size()));
      if (wrote <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(wrote));
    } else {
      // With MSG_NOSIGNAL, a write to a closed peer fails with an error instead of raising
      // SIGPIPE.
      const ssize_t wrote = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(wrote));
    }
  }
  return true;
}

void Channel::Drain() {
  char buffer[16 * 1024];
  // Stops after 4 MiB has been dropped, or after 200 ms with nothing to read.
  for (std::size_t dropped = 0; dropped < 4 * 1024 * 1024;) {
    const std::size_t got = ReadSome(buffer, sizeof buffer, std::chrono::milliseconds(200));
    if (got == 0) return;
    dropped += got;
  }
}

bool Channel::Pause(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  // The time left comes from the same reading of the clock as the loop's test: a later reading
  // can lie past the end, and a negative wait means "for ever" to poll.
  for (auto now = std::chrono::steady_clock::now(); now < end;
       now = std::chrono::steady_clock::now()) {
    if (stopping_) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
    // Only POLLRDHUP is requested, so data arriving from the peer does not end the wait; the peer
    // shutting its side, a hang-up or an error does.
    pollfd entry{fd_, POLLRDHUP, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min(left, kStep).count()));
    if (ready > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return false;
  }
  return !stopping_;
}

void Channel::ResetOnClose() {
  reset_ = true;
  const linger abort{1, 0};  // a zero linger time turns close() into a reset
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

}  // namespace quillane::demo
