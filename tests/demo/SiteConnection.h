#pragma once

// One connection to the local site, plain or over TLS with the site's certificate checked, that
// sends one GET and lets the test read the answer as it arrives (a stream has no end to wait
// for before looking at its first bytes).

#include <openssl/ssl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillane::demo_test {

class SiteConnection {
 public:
  // Connects to 127.0.0.1:port; with a CA file, over TLS checked against it. `Failure()` says
  // why when that did not work.
  SiteConnection(std::uint16_t port, std::string_view caFile = {});
  ~SiteConnection();
  SiteConnection(const SiteConnection&) = delete;
  SiteConnection& operator=(const SiteConnection&) = delete;

  const std::string& Failure() const { return failure_; }

  // Sends "GET target HTTP/1.1" with a Host line and "Connection: close".
  bool Get(std::string_view target);

  // Reads until the whole head and at least `bodyBytes` of the body have arrived, or the
  // connection ends or stays silent for 30 s. False when it ended first.
  bool ReadBody(std::size_t bodyBytes);
  // Reads until the peer ends the connection (or stays silent for 30 s).
  void ReadToEnd();

  // The head up to and including the empty line; empty until it has arrived.
  std::string Head() const;
  // What arrived of the body so far.
  std::string Body() const;

 private:
  // Appends what the next read gives; false at the end of the connection.
  bool ReadMore();

  int fd_ = -1;
  SSL_CTX* tls_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string received_;
  std::string failure_;
};

}  // namespace quillane::demo_test
