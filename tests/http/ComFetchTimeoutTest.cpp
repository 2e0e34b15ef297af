// The second request engine's time-outs against servers that say nothing. The waits are kept
// short by asking for a one-second time-out; the rule itself (-1, below 1, N seconds) is a table
// in the request tests.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "http/ComFetch.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

// A listening socket that never accepts: the kernel completes the TCP handshake, and then
// nothing is ever read or written.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("silent listener: cannot listen");
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  std::string Origin(bool secure) const {
    return std::string(secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

class ComFetchTimeout : public LocalSiteTest {};

void ExpectNoResponse(const ComResult& result) {
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.body, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.responseHeaders, "");
  EXPECT_EQ(result.responseCookies, "");
}

TEST_F(ComFetchTimeout, SilentServerEndsTheExchange) {
  SilentListener silent;
  for (const bool secure : {true, false}) {
    SCOPED_TRACE(secure ? "TLS handshake unanswered" : "request unanswered");
    ComRequest request;
    request.url = silent.Origin(secure) + "/page";
    request.timeoutSeconds = 1;
    ExpectNoResponse(ComFetch(request));
  }
}

TEST_F(ComFetchTimeout, EveryTimeOutValueLetsALiveServerAnswer) {
  // The extremes must not wrap into a time-out of zero or below.
  for (const int seconds : {INT_MIN, -2, -1, 0, 1, 3, INT_MAX}) {
    SCOPED_TRACE(seconds);
    ComRequest request;
    request.url = At("/engine/slow");
    request.timeoutSeconds = seconds;
    const ComResult result = ComFetch(request);
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.body.size(), 8u * 1024);
  }
}

TEST_F(ComFetchTimeout, BodyThatStopsEndsTheExchange) {
  ComRequest request;
  request.url = At("/engine/stall");
  request.timeoutSeconds = 1;
  ExpectNoResponse(ComFetch(request));
  EXPECT_EQ(site().Requests().size(), 1u);
}

TEST_F(ComFetchTimeout, TimeOutIsTheLongestWaitNotTheWholeExchange) {
  // Six pieces 400 ms apart: longer in all than the one-second time-out, never a second silent.
  site().Route("", "/t/paced", [](const demo::DemoRequest&) {
    demo::DemoResponse response;
    response.contentLength = 6;
    response.pieceDelay = std::chrono::milliseconds(400);
    response.piece = [](std::size_t index) -> std::optional<std::string> {
      if (index >= 6) return std::nullopt;
      return std::string(1, static_cast<char>('a' + index));
    };
    return response;
  });
  for (const int seconds : {1, 0, -1}) {
    SCOPED_TRACE(seconds);
    ComRequest request;
    request.url = At("/t/paced");
    request.timeoutSeconds = seconds;
    const ComResult result = ComFetch(request);
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.body, "abcdef");
  }
}

}  // namespace
}  // namespace quillane
