// The second request engine's proxy: one named proxy for plain and secure addresses, and Basic
// credentials that go to the proxy only. What a proxy receives is recorded by the local site's
// plain port standing in as the proxy; the whole road runs through a real tinyproxy that asks
// for credentials.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "http/ComFetch.h"
#include "support/LocalSite.h"
#include "support/TinyProxy.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

class ComFetchProxy : public LocalSiteTest {
 protected:
  // The site's plain port, in the engine's proxy form.
  std::string SiteAsProxy() { return "127.0.0.1:" + std::to_string(site().PlainPort()); }
  bool LogHas(const support::TinyProxy& proxy, const std::string& text) {
    return proxy.Log().find(text) != std::string::npos;
  }
};

TEST_F(ComFetchProxy, CredentialsAsTheProxyReceivesThem) {
  struct Case {
    std::string name, user, password;
    std::optional<int> mode;
    std::optional<std::string> header;
  };
  const std::vector<Case> cases = {
      {"mode 0 sends none", "user", "pass", 0, std::nullopt},
      {"mode 2 sends none", "user", "pass", 2, std::nullopt},
      {"no user sends none", "", "pass", std::nullopt, std::nullopt},
      {"mode omitted counts as 1", "user", "pass", std::nullopt, "Basic dXNlcjpwYXNz"},
      {"mode 1", "user", "pass", 1, "Basic dXNlcjpwYXNz"},
      {"empty password", "user", "", 1, "Basic dXNlcjo="},
      {"a colon in the user name stays", "u:x", "p", 1, "Basic dTp4OnA="},
      {"code page 936 bytes as they are", "\xD6\xB1", "", 1, "Basic 1rE6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site().ClearRequests();
    ComRequest request;
    request.url = "http://proxied.test/engine/echo?a=1";
    request.proxy = SiteAsProxy();
    request.proxyUser = c.user;
    request.proxyPassword = c.password;
    request.proxyAuthMode = c.mode;
    ASSERT_TRUE(ComFetch(request, Settings()).completed);
    const demo::RecordedRequest sent = OnlyRequest();
    EXPECT_EQ(sent.requestLine, "GET http://proxied.test/engine/echo?a=1 HTTP/1.1");
    EXPECT_EQ(sent.Header("Proxy-Authorization"), c.header);
  }
}

TEST_F(ComFetchProxy, SecureAddressAsksTheProxyForATunnelWithTheCredentials) {
  ComRequest request;
  request.url = "https://proxied.test:8443/engine/echo";
  request.proxy = SiteAsProxy();
  request.proxyUser = "proxy-user";
  request.proxyPassword = "s3cret";
  request.extraHeaders = "X-Secret: for the site only";
  EXPECT_FALSE(ComFetch(request, Settings()).completed) << "the stand-in proxy opens no tunnel";
  const demo::RecordedRequest sent = OnlyRequest();
  EXPECT_EQ(sent.requestLine, "CONNECT proxied.test:8443 HTTP/1.1");
  EXPECT_EQ(sent.Header("Proxy-Authorization"), "Basic cHJveHktdXNlcjpzM2NyZXQ=");
  EXPECT_EQ(sent.Header("X-Secret"), std::nullopt) << "the site's lines stay inside the tunnel";
}

TEST_F(ComFetchProxy, CredentialsWithoutProxyAreNotSent) {
  ComRequest request;
  request.url = At("/engine/echo");
  request.proxyUser = "user";
  request.proxyPassword = "pass";
  ASSERT_TRUE(ComFetch(request, Settings()).completed);
  EXPECT_EQ(OnlyRequest().Header("Proxy-Authorization"), std::nullopt);
}

TEST_F(ComFetchProxy, RealProxyWantsTheCredentials) {
  const support::TinyProxy proxy("proxy-user", "s3cret");
  struct Case {
    std::string name;
    bool secure;
    std::string user, password;
    std::optional<int> mode;
    bool completed;
    int lowestStatus, highestStatus;  // the status the response may have
  };
  // A proxy asks for credentials with 407; which refusal it gives for wrong ones is its own
  // choice (tinyproxy says 401), so that row takes any client error.
  const std::vector<Case> cases = {
      {"secure, no credentials: no tunnel", true, "", "", std::nullopt, false, 0, 0},
      {"secure, wrong password: no tunnel", true, "proxy-user", "wrong", std::nullopt, false, 0, 0},
      {"secure, mode 0: no tunnel", true, "proxy-user", "s3cret", 0, false, 0, 0},
      {"plain, no credentials: the proxy's refusal", false, "", "", std::nullopt, true, 407, 407},
      {"plain, wrong password: the proxy's refusal", false, "proxy-user", "wrong", 1, true, 400,
       499},
      {"secure, right credentials", true, "proxy-user", "s3cret", std::nullopt, true, 200, 200},
      {"plain, right credentials", false, "proxy-user", "s3cret", 1, true, 200, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site().ClearRequests();
    ComRequest request;
    request.url = c.secure ? At("/engine/echo") : PlainAt("/engine/echo");
    request.proxy = proxy.Address();
    request.proxyUser = c.user;
    request.proxyPassword = c.password;
    request.proxyAuthMode = c.mode;
    request.timeoutSeconds = 5;
    const ComResult result = ComFetch(request, Settings());
    EXPECT_EQ(result.completed, c.completed);
    EXPECT_GE(result.status, c.lowestStatus);
    EXPECT_LE(result.status, c.highestStatus);
    if (c.lowestStatus == 200) {
      const demo::RecordedRequest sent = OnlyRequest();
      EXPECT_EQ(sent.secure, c.secure);
      EXPECT_EQ(sent.Header("Proxy-Authorization"), std::nullopt)
          << "the credentials end at the proxy";
      EXPECT_EQ(result.body.rfind("GET /engine/echo HTTP/1.1\r\n", 0), 0u)
          << "the proxy forwards the origin form";
    } else {
      EXPECT_TRUE(site().Requests().empty());
    }
  }
  EXPECT_TRUE(LogHas(proxy, "): CONNECT 127.0.0.1:" + std::to_string(site().Port())))
      << proxy.Log();
}

TEST_F(ComFetchProxy, ProxyCarriesARedirectFromPlainToSecure) {
  // Unlike the first engine's "http=" proxy, this proxy serves every scheme: the secure hop of
  // the redirect goes through it too.
  const support::TinyProxy proxy;
  ComRequest request;
  request.url = PlainAt("/engine/redirect?to=" + At("/engine/status"));
  request.proxy = proxy.Address();
  const ComResult result = ComFetch(request, Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.status, 200);
  EXPECT_TRUE(LogHas(proxy, "): CONNECT 127.0.0.1:" + std::to_string(site().Port())))
      << proxy.Log();
}

}  // namespace
}  // namespace quillane
