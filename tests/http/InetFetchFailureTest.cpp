// Exchanges that never get a response: each ends with an empty body and the empty header block.

#include <gtest/gtest.h>

#include "http/InetFetch.h"
#include "support/ClosedPort.h"
#include "support/LocalSite.h"
#include "support/ServedPages.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

class InetFetchFailure : public LocalSiteTest {
 protected:
  // Checks the outputs of an exchange that got no response, with cookies supplied, and gives
  // them for the checks of the failure.
  InetResult ExpectFailed(const std::string& url) {
    InetRequest request;
    request.url = url;
    request.cookies = "a=1";
    request.postText = "x";
    request.method = 1;
    const InetResult result = InetFetch(request, Settings());
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(result.responseHeaders, "");
    EXPECT_EQ(result.responseCookies, "a=1");
    EXPECT_EQ(result.cookies, "a=1");
    // The request was built before the connection failed: its outputs are written.
    EXPECT_NE(result.extraHeaders.find("Referer: " + url), std::string::npos);
    EXPECT_EQ(result.postBytes, "x");
    EXPECT_TRUE(result.failure.has_value());
    return result;
  }

  // The kind of failure the exchange ended with; FailureKind::Other when it names none.
  static FailureKind KindOf(const InetResult& result) {
    return result.failure ? result.failure->kind : FailureKind::Other;
  }
};

TEST_F(InetFetchFailure, ConnectionRefused) {
  const support::ClosedPort closed;
  for (const char* scheme : {"https", "http"}) {
    SCOPED_TRACE(scheme);
    const InetResult result = ExpectFailed(
        std::string(scheme) + "://127.0.0.1:" + std::to_string(closed.Port()) + "/lpl");
    EXPECT_EQ(KindOf(result), FailureKind::Refused);
  }
}

TEST_F(InetFetchFailure, NameNotResolved) {
  // The name fails in this machine's resolver; no query goes out to a name server.
  EXPECT_EQ(KindOf(ExpectFailed(support::UnresolvableOrigin() + "/lpl")), FailureKind::Unresolved);
}

TEST_F(InetFetchFailure, HostsNoResolverKnows) {
  // The engine's host runs to the first "/": these never reach a resolver, nor a URL parser
  // that would read them as another host.
  const std::string port = std::to_string(site().Port());
  for (const std::string& url :
       {std::string("https://127.0.0.1?x=1"), "https://user@127.0.0.1:" + port + "/lpl",
        "https://127.0.0.1 :" + port + "/lpl", std::string("https:///lpl")}) {
    SCOPED_TRACE(url);
    ExpectFailed(url);
  }
  EXPECT_TRUE(site().Requests().empty());
}

TEST_F(InetFetchFailure, PortsOutsideTheRange) {
  for (const char* port : {"65536", "-1", "99999999999"}) {
    SCOPED_TRACE(port);
    ExpectFailed(std::string("https://127.0.0.1:") + port + "/lpl");
  }
}

TEST_F(InetFetchFailure, CertificateRejected) {
  Settings().caFile = "";  // the system's authorities do not know the local site
  ExpectFailed(At("/lpl"));
  demo::DemoSite other;  // a certificate of its own, unknown to this one
  Settings().caFile = other.CaFile();
  ExpectFailed(At("/lpl"));
  EXPECT_TRUE(site().Requests().empty());
  Settings().caFile = site().CaFile();
  EXPECT_TRUE(InetFetch(At("/lpl"), Settings()).completed);
}

TEST_F(InetFetchFailure, CertificateForAnotherHostIsRefused) {
  // Each certificate comes from the authority the engine trusts, so only the host names it was
  // issued for decide: the address's host must be one of them.
  struct Case {
    const char* issuedFor;
    bool accepted;
  };
  const Case cases[] = {
      {"other.invalid", false},
      {"localhost", false},  // the same machine, but not the host the address names
      {"127.0.0.2", false},
      {"127.0.0.1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.issuedFor);
    site().ClearRequests();
    site().PresentCertificateFor(c.issuedFor);
    if (c.accepted) {
      const InetResult result = InetFetch(At("/lpl"), Settings());
      EXPECT_TRUE(result.completed);
      EXPECT_EQ(result.failure, std::nullopt);
      EXPECT_EQ(site().Requests().size(), 1u);
    } else {
      EXPECT_EQ(KindOf(ExpectFailed(At("/lpl"))), FailureKind::Tls);
      EXPECT_TRUE(site().Requests().empty()) << "nothing is sent to a host that is not the one";
    }
  }
}

TEST_F(InetFetchFailure, TlsToAPlainServer) {
  const std::string url = "https://127.0.0.1:" + std::to_string(site().PlainPort()) + "/lpl";
  ExpectFailed(url);
}

}  // namespace
}  // namespace quillane
