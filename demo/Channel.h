#pragma once

// One accepted connection of the local site, plain or TLS, with blocking reads that give way to
// the site's stop flag and to an idle limit, so that no client can hold a thread for ever.

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string_view>

namespace quillane::demo {

class Channel {
 public:
  // Takes ownership of the socket; `tls` null for a plain connection.
  Channel(int fd, SSL_CTX* tls, const std::atomic<bool>& stopping);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  bool secure() const { return ssl_ != nullptr; }

  // Completes the TLS handshake (nothing to do for plain connections).
  bool Open();

  // Reads up to `size` bytes; 0 at the peer's end, on an error, on stop or after `idle`.
  std::size_t ReadSome(char* buffer, std::size_t size, std::chrono::milliseconds idle);

  bool WriteAll(std::string_view data);

  // Reads and drops what the peer still sends (up to a limit) before the connection closes, so
  // that an answer sent before the request was read whole is not lost to a reset.
  void Drain();

  // Waits `duration`; false when the site stops or the peer has gone meanwhile.
  bool Pause(std::chrono::milliseconds duration);

 private:
  bool WaitReadable(std::chrono::milliseconds idle);

  int fd_;
  SSL* ssl_ = nullptr;
  const std::atomic<bool>& stopping_;
};

}  // namespace quillane::demo
