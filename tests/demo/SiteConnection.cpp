#include "SiteConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace quillane::demo_test {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

// How much of `received` is body: nullopt while the head is incomplete.
std::optional<std::size_t> BodySize(const std::string& received) {
  const std::size_t end = received.find(kHeadEnd);
  if (end == std::string::npos) return std::nullopt;
  // For "HTTP/1.1 200 OK\r\n\r\nab" (21 bytes), end is 15, so the body size is 21 - 15 - 4 = 2.
  return received.size() - end - kHeadEnd.size();
}

}  // namespace

SiteConnection::SiteConnection(std::uint16_t port, std::string_view caFile) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A site that stops answering must fail the test, not hang it.
  timeval timeout{30, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  // On failure the descriptor stays open, and the destructor closes it.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    failure_ = "cannot connect to port " + std::to_string(port);
    return;
  }
  // Without a CA file `ssl_` stays null, and `Get` and `ReadMore` then use plain send and recv.
  if (caFile.empty()) return;
  tls_ = SSL_CTX_new(TLS_client_method());
  if (tls_ == nullptr ||
      SSL_CTX_load_verify_locations(tls_, std::string(caFile).c_str(), nullptr) != 1) {
    failure_ = "cannot load the CA file";
    return;
  }
  // The handshake fails unless the certificate chains to the loaded CA and, through the parameter
  // set below, names the IP 127.0.0.1.
  SSL_CTX_set_verify(tls_, SSL_VERIFY_PEER, nullptr);
  ssl_ = SSL_new(tls_);
  X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), "127.0.0.1");
  SSL_set_fd(ssl_, fd_);
  if (SSL_connect(ssl_) != 1) failure_ = "the TLS handshake or the certificate check failed";
}

SiteConnection::~SiteConnection() {
  // The SSL object is freed before its context; SSL_set_fd does not take ownership of the socket,
  // so the socket is closed separately.
  if (ssl_ != nullptr) SSL_free(ssl_);
  if (tls_ != nullptr) SSL_CTX_free(tls_);
  if (fd_ >= 0) ::close(fd_);
}

bool SiteConnection::Get(std::string_view target) {
  if (!failure_.empty()) return false;
  const std::string request =
      "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  std::string_view rest = request;
  // A single write may take only part of the request, so the loop resends the remainder. For
  // example, if 30 of 80 bytes go out, 50 are sent next.
  while (!rest.empty()) {
    const long sent = ssl_ != nullptr ? SSL_write(ssl_, rest.data(), static_cast<int>(rest.size()))
                                      : ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent <= 0) {
      failure_ = "the request could not be sent";
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void SiteConnection::SetReadTimeout(std::chrono::milliseconds timeout) {
  // For example, 1500 ms becomes 1500000 µs, which gives the timeval {1, 500000}.
  const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
  timeval value{static_cast<time_t>(microseconds / 1'000'000),
                static_cast<suseconds_t>(microseconds % 1'000'000)};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}

bool SiteConnection::ReadMore() {
  if (!failure_.empty()) return false;
  char buffer[16 * 1024];
  // Clearing errno means a failed read that leaves errno untouched is classed as Closed, not by a
  // stale code.
  errno = 0;
  const long got = ssl_ != nullptr ? SSL_read(ssl_, buffer, sizeof buffer)
                                   : ::recv(fd_, buffer, sizeof buffer, 0);
  if (got > 0) {
    received_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  // errno is saved before ERR_clear_error can disturb it.
  const int error = errno;
  if (ssl_ != nullptr) ERR_clear_error();
  // An expired SO_RCVTIMEO shows up as EAGAIN or EWOULDBLOCK, so it counts as Silent.
  if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
    ending_ = Ending::Silent;
  } else if (got < 0 && error == ECONNRESET) {
    ending_ = Ending::Reset;
  } else {
    ending_ = Ending::Closed;
  }
  return false;
}

bool SiteConnection::ReadBody(std::size_t bodyBytes) {
  while (true) {
    const std::optional<std::size_t> size = BodySize(received_);
    if (size && *size >= bodyBytes) return true;
    if (!ReadMore()) return false;
  }
}

bool SiteConnection::ReadChunkedData(std::size_t bytes) {
  while (true) {
    // The whole body is decoded again after every read. The loop stops early at the last chunk or
    // on malformed data, and still returns false if too few bytes arrived.
    const ChunkedBody body = Chunked();
    if (!Head().empty() && (body.data.size() >= bytes || body.last || body.malformed))
      return body.data.size() >= bytes;
    if (!ReadMore()) return false;
  }
}

SiteConnection::Ending SiteConnection::ReadToEnd() {
  // If `failure_` was already set, nothing is read and the initial Closed is returned.
  while (ReadMore()) {
  }
  return ending_;
}

std::string SiteConnection::Head() const {
  const std::size_t end = received_.find(kHeadEnd);
  return end == std::string::npos ? std::string() : received_.substr(0, end + kHeadEnd.size());
}

std::string SiteConnection::Body() const {
  const std::size_t end = received_.find(kHeadEnd);
  return end == std::string::npos ? std::string() : received_.substr(end + kHeadEnd.size());
}

}  // namespace quillane::demo_test
