// What the second request engine gives back from the local site: status, the response header
// block, the cookies collected and merged, redirect control and certificate checks.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "http/ComFetch.h"
#include "http/InetFetch.h"
#include "support/FixedAnswerServer.h"
#include "support/LocalSite.h"
#include "support/ServedPages.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

class ComFetchResponse : public LocalSiteTest {};

TEST_F(ComFetchResponse, RefusedConnectionGivesNoResponse) {
  ComRequest request;
  request.url = support::RefusingOrigin() + "/engine/echo";
  request.timeoutSeconds = 2;
  request.cookies = "a=1; b=deleted";
  const ComResult result = ComFetch(request, Settings());
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.body, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.responseHeaders, "");
  EXPECT_EQ(result.cookies, "a=1") << "merged with nothing";
  EXPECT_EQ(result.responseCookies, "a=1");
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_EQ(result.failure->kind, FailureKind::Refused);
}

TEST_F(ComFetchResponse, BodyOverTheLimitFailsTheExchange) {
  Settings().limits.maxBodyBytes = 64 * 1024;
  for (const char* path : {"/engine/huge?bytes=65537", "/engine/huge?bytes=65537&length=0"}) {
    SCOPED_TRACE(path);
    const ComResult result = ComFetch(At(path), Settings());
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.responseHeaders, "");
  }
  const ComResult atLimit = ComFetch(At("/engine/huge?bytes=65536&length=0"), Settings());
  ASSERT_TRUE(atLimit.completed);
  EXPECT_EQ(atLimit.body.size(), 64u * 1024);
}

TEST_F(ComFetchResponse, ZeroBytesOfTheBodyArriveWhole) {
  const ComResult result = ComFetch(At("/engine/zero"), Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.body, std::string("before\0after", 12));
}

TEST_F(ComFetchResponse, StatusAndBodyOfEveryAnswer) {
  struct Case {
    int code;
    std::string body;
  };
  const std::vector<Case> cases = {
      {200, "status 200\n"},
      {404, "status 404\n"},
      {500, "status 500\n"},
      {418, "status 418\n"},
      {204, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ComResult result =
        ComFetch(At("/engine/status?code=" + std::to_string(c.code)), Settings());
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.status, c.code);
    EXPECT_EQ(result.body, c.body);
  }
}

TEST_F(ComFetchResponse, HeaderBlockWithoutStatusLine) {
  const ComResult result = ComFetch(At("/engine/set-cookies"), Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.responseHeaders,
            "Content-Type: text/plain; charset=utf-8\r\n"
            "Set-Cookie: sid=abc; path=/; HttpOnly\r\n"
            "Set-Cookie: lang=zh\r\n"
            "Set-Cookie: old=deleted; path=/\r\n"
            "set-cookie: x=1\r\n"
            "Set-Cookie:y=2\r\n"
            "Content-Length: 12\r\n"
            "\r\n");
}

TEST_F(ComFetchResponse, HeaderLinesEndingInLineFeedAloneStillEndInCrLf) {
  support::FixedAnswerServer server(
      "HTTP/1.1 200 OK\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\nContent-Length: 2\n\nok");
  const ComResult result = ComFetch(server.Url(), Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, "ok");
  EXPECT_EQ(result.responseHeaders,
            "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nContent-Length: 2\r\n\r\n");
  EXPECT_EQ(result.responseCookies, "a=1; b=2");
}

TEST_F(ComFetchResponse, CookiesCollectedAndMerged) {
  struct Case {
    std::string name;
    std::optional<std::string> cookies;
    std::optional<bool> merge;
    std::optional<std::string> cookiesAfter;
    std::string responseCookies;
  };
  const std::vector<Case> cases = {
      {"none supplied: collected only", std::nullopt, std::nullopt, std::nullopt,
       "sid=abc; lang=zh; old=deleted"},
      {"supplied empty: merged with nothing sent", "", std::nullopt, "sid=abc; lang=zh",
       "sid=abc; lang=zh"},
      {"supplied: the response's first, then the others", "a=0; sid=old; old=1", std::nullopt,
       "sid=abc; lang=zh; a=0", "sid=abc; lang=zh; a=0"},
      {"merging off: the caller's text stays", "a=0", false, "a=0",
       "sid=abc; lang=zh; old=deleted"},
      {"merging on explicitly", "a=0", true, "sid=abc; lang=zh; a=0", "sid=abc; lang=zh; a=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComRequest request;
    request.url = At("/engine/set-cookies");
    request.cookies = c.cookies;
    request.mergeCookies = c.merge;
    const ComResult result = ComFetch(request, Settings());
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.cookies, c.cookiesAfter);
    EXPECT_EQ(result.responseCookies, c.responseCookies);
  }
}

TEST_F(ComFetchResponse, RedirectControl) {
  struct Case {
    std::string name;
    std::string path;
    bool noRedirect;
    bool completed;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"a loop fails after the hop limit", "/engine/loop", false, false, 0, ""},
      {"a chain longer than ten hops fails", "/engine/chain?n=11", false, false, 0, ""},
      {"followed", "/engine/redirect?to=/engine/status", false, true, 200, "status 200\n"},
      {"ten hops are followed", "/engine/chain?n=10", false, true, 200, "end of chain\n"},
      {"307 followed", "/engine/redirect?code=307&to=/engine/status", false, true, 200,
       "status 200\n"},
      {"not followed: the redirect itself", "/engine/redirect?to=/engine/status", true, true, 302,
       "moved to /engine/status\n"},
      {"a loop is not followed either", "/engine/loop", true, true, 302, "moved to /engine/loop\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComRequest request;
    request.url = At(c.path);
    request.noRedirect = c.noRedirect;
    const ComResult result = ComFetch(request, Settings());
    EXPECT_EQ(result.completed, c.completed);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.body, c.body);
  }
}

TEST_F(ComFetchResponse, NotFollowedRedirectKeepsItsLocation) {
  ComRequest request;
  request.url = At("/engine/redirect?to=/engine/status");
  request.noRedirect = true;
  const ComResult result = ComFetch(request, Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_NE(result.responseHeaders.find("Location: /engine/status\r\n"), std::string::npos);
  EXPECT_EQ(site().Requests().size(), 1u);
}

TEST_F(ComFetchResponse, NeverFollowsFromTlsDownToPlainHttp) {
  const std::string plain = PlainAt("/engine/status");
  const ComResult result = ComFetch(At("/engine/redirect?to=" + plain), Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.status, 302);
  EXPECT_EQ(site().Requests().size(), 1u);
}

TEST_F(ComFetchResponse, FollowsFromPlainHttpUpToTls) {
  const ComResult result =
      ComFetch(PlainAt("/engine/redirect?to=" + At("/engine/status")), Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.status, 200);
  const std::vector<demo::RecordedRequest> requests = site().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].secure);
  EXPECT_TRUE(requests[1].secure);
}

TEST_F(ComFetchResponse, CookieOfARedirectHopGoesWithTheNextHop) {
  site().Route("", "/t/set-and-go", [](const demo::DemoRequest&) {
    demo::DemoResponse response;
    response.status = 302;
    response.headerLines = {"Set-Cookie: hop=1; path=/", "Location: /engine/cookie-lines"};
    return response;
  });
  const ComResult result = ComFetch(At("/t/set-and-go"), Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.body, "Cookie: hop=1\n");
  EXPECT_EQ(result.responseCookies, "") << "the final response set none";
}

TEST_F(ComFetchResponse, CertificatesAreCheckedUnlessTheCallerAsksToIgnoreThem) {
  // The site's certificate is its own authority's, and may be issued for another host: with the
  // system's authorities trusted, or the host not the one named, both engines refuse it and send
  // nothing; only a request that asks to ignore certificate errors goes through.
  struct Case {
    const char* name;
    bool ownAuthority;      // the site's authority is trusted
    const char* issuedFor;  // the host the site's certificate names
  };
  const Case cases[] = {
      {"an authority nobody trusts", false, "127.0.0.1"},
      {"a certificate for another host", true, "other.invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site().ClearRequests();
    site().PresentCertificateFor(c.issuedFor);
    ConnectionSettings settings = Settings();
    if (!c.ownAuthority) settings.caFile = "";

    const InetResult first = InetFetch(At("/engine/status"), settings);
    ASSERT_TRUE(first.failure.has_value());
    EXPECT_EQ(first.failure->kind, FailureKind::Tls);
    const ComResult second = ComFetch(At("/engine/status"), settings);
    EXPECT_FALSE(second.completed);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.body, "");
    ASSERT_TRUE(second.failure.has_value());
    EXPECT_EQ(second.failure->kind, FailureKind::Tls);
    EXPECT_TRUE(site().Requests().empty()) << "nothing is sent to a site that is not trusted";

    ComRequest tolerant;
    tolerant.url = At("/engine/status");
    tolerant.ignoreCertificateErrors = true;
    const ComResult result = ComFetch(tolerant, settings);
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.failure, std::nullopt);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "status 200\n");
    EXPECT_EQ(site().Requests().size(), 1u);
  }
}

}  // namespace
}  // namespace quillane
