#pragma once

// One connection to the local site, plain or over TLS with the site's certificate checked, that
// sends one GET and lets the test read the answer as it arrives (a stream has no end to wait
// for before looking at its first bytes), and tells how the connection ended.

#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ChunkedBody.h"

namespace quillane::demo_test {

class SiteConnection {
 public:
  // How reading ended: the site closed the connection, reset it, or sent nothing for the
  // read time-out while the connection stayed open.
  enum class Ending { Closed, Reset, Silent };

  // Connects to 127.0.0.1:port; with a CA file, over TLS checked against it. `Failure()` says
  // why when that did not work.
  SiteConnection(std::uint16_t port, std::string_view caFile = {});
  ~SiteConnection();
  SiteConnection(const SiteConnection&) = delete;
  SiteConnection& operator=(const SiteConnection&) = delete;

  const std::string& Failure() const { return failure_; }

  // How long one read waits for data before it ends Silent; 30 s unless set.
  void SetReadTimeout(std::chrono::milliseconds timeout);

  // Sends "GET target HTTP/1.1" with a Host line and "Connection: close".
  bool Get(std::string_view target);

  // Reads until the whole head and at least `bodyBytes` of the body have arrived, or the
  // connection ends or stays silent. False when it ended first.
  bool ReadBody(std::size_t bodyBytes);
  // Reads until the whole head and at least `bytes` of a chunked body's data have arrived, or
  // its last chunk, or the connection ends or stays silent. False when fewer bytes arrived.
  bool ReadChunkedData(std::size_t bytes);
  // Reads until the connection ends or stays silent, and says which.
  Ending ReadToEnd();

  // The head up to and including the empty line; empty until it has arrived.
  std::string Head() const;
  // What arrived of the body so far, as sent.
  std::string Body() const;
  // The body read as chunked, as far as it arrived.
  ChunkedBody Chunked() const { return DecodeChunked(Body()); }

 private:
  // Appends what the next read gives; false when the connection ended or stayed silent, and
  // then `ending_` says which.
  bool ReadMore();

  int fd_ = -1;
  SSL_CTX* tls_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string received_;
  std::string failure_;
  Ending ending_ = Ending::Closed;
};

}  // namespace quillane::demo_test
