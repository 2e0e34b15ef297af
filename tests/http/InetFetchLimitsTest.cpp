// The limits every exchange runs under: a dead server or an endless body ends as a failure.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "http/InetFetch.h"
#include "http/TransferLimits.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

class InetFetchLimits : public LocalSiteTest {
 protected:
  void Shorten(std::chrono::milliseconds idle, std::uint64_t maxBody) {
    TransferLimits limits;
    limits.idleTimeout = idle;
    limits.maxBodyBytes = maxBody;
    SetTransferLimits(limits);
  }
};

TEST_F(InetFetchLimits, DefaultsAreFinite) {
  const TransferLimits limits;
  EXPECT_EQ(limits.connectTimeout, std::chrono::seconds(60));
  EXPECT_EQ(limits.idleTimeout, std::chrono::seconds(30));
  EXPECT_EQ(limits.maxBodyBytes, 32u * 1024 * 1024);
  EXPECT_EQ(limits.maxRedirects, 10);
}

// A port whose connections the kernel completes but nobody ever accepts or answers.
class SilentPort {
 public:
  SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, 8);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() { ::close(fd_); }
  std::uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

TEST_F(InetFetchLimits, TlsHandshakeThatNeverAnswersEndsAtTheConnectTimeout) {
  TransferLimits limits;
  limits.connectTimeout = std::chrono::milliseconds(500);
  limits.idleTimeout = std::chrono::minutes(5);  // not the limit that ends it
  SetTransferLimits(limits);
  const SilentPort silent;
  const InetResult result = InetFetch("https://127.0.0.1:" + std::to_string(silent.Port()) + "/");
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.responseHeaders, "");
}

TEST_F(InetFetchLimits, ConnectedServerThatNeverAnswersEndsAtTheIdleLimit) {
  TransferLimits limits;
  limits.connectTimeout = std::chrono::minutes(5);  // not the limit that ends it
  limits.idleTimeout = std::chrono::milliseconds(500);
  SetTransferLimits(limits);
  const SilentPort silent;
  const InetResult result = InetFetch("http://127.0.0.1:" + std::to_string(silent.Port()) + "/");
  EXPECT_FALSE(result.completed);
}

TEST_F(InetFetchLimits, ServerThatStopsSendingFailsTheExchange) {
  Shorten(std::chrono::seconds(1), 1024 * 1024);
  const InetResult result = InetFetch(At("/engine/stall"));
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.body, "") << "a part of a body is not handed out as the body";
  EXPECT_EQ(result.responseHeaders, "");
}

TEST_F(InetFetchLimits, ServerThatNeverAnswersFailsTheExchange) {
  Shorten(std::chrono::milliseconds(500), 1024 * 1024);
  site().Route("", "/silent", [](const demo::DemoRequest&) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return demo::HtmlResponse(200, "too late");
  });
  const InetResult result = InetFetch(At("/silent"));
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.body, "");
  EXPECT_EQ(site().Requests().size(), 1u) << "the request itself went out";
}

TEST_F(InetFetchLimits, BodyPastTheLimitFailsTheExchange) {
  Shorten(std::chrono::seconds(30), 1024 * 1024);
  struct Case {
    const char* path;
    bool completed;
  };
  const Case cases[] = {
      {"/engine/huge?bytes=1048577", false},           // announced too long
      {"/engine/huge?bytes=1048577&length=0", false},  // found too long while reading
      {"/engine/huge?bytes=1048576", true},
      {"/engine/huge?bytes=1048576&length=0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const InetResult result = InetFetch(At(c.path));
    EXPECT_EQ(result.completed, c.completed);
    EXPECT_EQ(result.body.size(), c.completed ? 1048576u : 0u);
    EXPECT_EQ(result.responseHeaders.empty(), !c.completed);
  }
}

TEST_F(InetFetchLimits, SlowButSteadyBodyIsNotCutOff) {
  // Pieces 50 ms apart against a limit far above that: a loaded machine must not cut it off.
  Shorten(std::chrono::seconds(3), 1024 * 1024);
  const InetResult result = InetFetch(At("/engine/slow"));
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.body.size(), 8u * 1024);
}

}  // namespace
}  // namespace quillane
