// Exchanges that never get a response: each ends with an empty body and the empty header block.

#include <gtest/gtest.h>

#include "http/InetFetch.h"
#include "http/TlsTrust.h"
#include "support/ClosedPort.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

class InetFetchFailure : public LocalSiteTest {
 protected:
  // Checks the outputs of an exchange that got no response, with cookies supplied.
  void ExpectFailed(const std::string& url) {
    InetRequest request;
    request.url = url;
    request.cookies = "a=1";
    request.postText = "x";
    request.method = 1;
    const InetResult result = InetFetch(request);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(result.responseHeaders, "");
    EXPECT_EQ(result.responseCookies, "a=1");
    EXPECT_EQ(result.cookies, "a=1");
    // The request was built before the connection failed: its outputs are written.
    EXPECT_NE(result.extraHeaders.find("Referer: " + url), std::string::npos);
    EXPECT_EQ(result.postBytes, "x");
  }
};

TEST_F(InetFetchFailure, ConnectionRefused) {
  const support::ClosedPort closed;
  ExpectFailed("https://127.0.0.1:" + std::to_string(closed.Port()) + "/lpl");
  ExpectFailed("http://127.0.0.1:" + std::to_string(closed.Port()) + "/lpl");
}

TEST_F(InetFetchFailure, NameNotResolved) {
  ExpectFailed("https://quillane-no-such-host.invalid/lpl");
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
  SetTrustedCaFile("");  // the system's authorities do not know the local site
  ExpectFailed(At("/lpl"));
  demo::DemoSite other;  // a certificate of its own, unknown to this one
  SetTrustedCaFile(other.CaFile());
  ExpectFailed(At("/lpl"));
  EXPECT_TRUE(site().Requests().empty());
  SetTrustedCaFile(site().CaFile());
  EXPECT_TRUE(InetFetch(At("/lpl")).completed);
}

TEST_F(InetFetchFailure, TlsToAPlainServer) {
  const std::string url = "https://127.0.0.1:" + std::to_string(site().PlainPort()) + "/lpl";
  ExpectFailed(url);
}

}  // namespace
}  // namespace quillane
