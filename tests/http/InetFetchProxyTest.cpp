// The proxy through a real forward proxy (tinyproxy): a secure address goes through it by
// CONNECT, a plain one as an absolute request, and a plain address's proxy serves plain HTTP
// only ("http=" form), so a redirect to HTTPS leaves it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "http/InetFetch.h"
#include "support/ClosedPort.h"
#include "support/LocalSite.h"
#include "support/TinyProxy.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

// LogHas searches the proxy's whole log text, so the expected fragments begin with "): " to match
// the request part of a log line.
class InetFetchProxy : public LocalSiteTest {
 protected:
  std::string SitePort() { return std::to_string(site().Port()); }
  std::string PlainPort() { return std::to_string(site().PlainPort()); }
  bool LogHas(const support::TinyProxy& proxy, const std::string& text) {
    return proxy.Log().find(text) != std::string::npos;
  }
};

// Neither address falls back to a direct connection when the proxy refuses: the site records no
// request.
TEST_F(InetFetchProxy, ProxyThatRefusesFailsTheExchange) {
  const support::ClosedPort closed;
  InetRequest request;
  request.url = At("/lpl");
  request.proxy = "127.0.0.1:" + std::to_string(closed.Port());
  EXPECT_FALSE(InetFetch(request, Settings()).completed);
  request.url = PlainAt("/lpl");
  EXPECT_FALSE(InetFetch(request, Settings()).completed);
  EXPECT_TRUE(site().Requests().empty());
}

// Every usual proxy variable points at a closed port, yet both requests complete, so an empty
// proxy ignores them.
TEST_F(InetFetchProxy, EmptyProxyIsDirectWhateverTheEnvironmentSays) {
  const support::ClosedPort closed;
  const std::string dead = "http://127.0.0.1:" + std::to_string(closed.Port());
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
    ::setenv(name, dead.c_str(), 1);
  }
  // The results are stored and checked only after the variables are removed, so no later test in
  // the process inherits them.
  const bool secure = InetFetch(At("/lpl"), Settings()).completed;
  const bool plain = InetFetch(PlainAt("/lpl"), Settings()).completed;
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
    ::unsetenv(name);
  }
  EXPECT_TRUE(secure);
  EXPECT_TRUE(plain);
}

TEST_F(InetFetchProxy, SecureAddressTunnelsThroughTheProxy) {
  const support::TinyProxy proxy;
  InetRequest request;
  request.url = At("/engine/echo");
  request.proxy = proxy.Address();
  const InetResult result = InetFetch(request, Settings());
  ASSERT_TRUE(result.completed);
  // A secure address reaches the site only through a CONNECT to its host and port.
  EXPECT_TRUE(LogHas(proxy, "): CONNECT 127.0.0.1:" + SitePort())) << proxy.Log();
  // Inside the tunnel the request is the engine's own, unchanged by the proxy.
  const demo::RecordedRequest sent = OnlyRequest();
  EXPECT_TRUE(sent.secure);
  EXPECT_EQ(sent.requestLine, "GET /engine/echo HTTP/1.1");
  EXPECT_EQ(sent.Header("Via"), std::nullopt);
  // The check rfind at 0 tests that the block starts with the site's status line, not the proxy's
  // reply to CONNECT.
  EXPECT_EQ(result.responseHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u)
      << "the proxy's own answer to CONNECT is not the response";
}

TEST_F(InetFetchProxy, PlainAddressGoesToTheProxyAsAnAbsoluteRequest) {
  const support::TinyProxy proxy;
  InetRequest request;
  request.url = PlainAt("/engine/echo?a=1");
  request.proxy = proxy.Address();
  const InetResult result = InetFetch(request, Settings());
  ASSERT_TRUE(result.completed);
  // The proxy logs the absolute form, scheme and host included, while the site sees only the path
  // and query.
  EXPECT_TRUE(LogHas(proxy, "): GET http://127.0.0.1:" + PlainPort() + "/engine/echo?a=1 HTTP/1.1"))
      << proxy.Log();
  const demo::RecordedRequest sent = OnlyRequest();
  EXPECT_FALSE(sent.secure);
  EXPECT_EQ(sent.target, "/engine/echo?a=1");
  EXPECT_TRUE(sent.Header("Via").has_value()) << "it came through the proxy";
  // Referer carries the full address the caller gave, as in a direct exchange.
  EXPECT_EQ(sent.Header("Referer"), request.url);
}

TEST_F(InetFetchProxy, PlainAddressProxyDoesNotCarryTheSecureHop) {
  const support::TinyProxy proxy;
  InetRequest request;
  request.url = PlainAt("/engine/redirect?to=" + At("/engine/echo"));
  request.proxy = proxy.Address();
  ASSERT_TRUE(InetFetch(request, Settings()).completed);
  const std::vector<demo::RecordedRequest> requests = site().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].Header("Via").has_value());
  // The second request is the secure redirect target. With no CONNECT in the log, it went straight
  // to the site.
  EXPECT_TRUE(requests[1].secure);
  // The plain hop went through the proxy, the secure one did not.
  EXPECT_TRUE(LogHas(proxy, "): GET " + request.url + " HTTP/1.1")) << proxy.Log();
  EXPECT_FALSE(LogHas(proxy, "): CONNECT ")) << proxy.Log();
}

TEST_F(InetFetchProxy, ProxyWithSchemeIsTheSameProxy) {
  const support::TinyProxy proxy;
  InetRequest request;
  request.url = At("/lpl");
  request.proxy = "http://" + proxy.Address();
  EXPECT_TRUE(InetFetch(request, Settings()).completed);
  EXPECT_TRUE(LogHas(proxy, "): CONNECT 127.0.0.1:" + SitePort()));
}

}  // namespace
}  // namespace quillane
