// Redirects: followed by the engine's own loop (the request target is its own, so libcurl's
// loop would resend the first target on every hop), within a hop limit.

#include <gtest/gtest.h>

#include "http/InetFetch.h"
#include "http/TransferLimits.h"
#include "http/detail/RequestHeaderBlock.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

// Fixture that turns the site's request log into one comparable vector, so a whole redirect path
// can be checked in a single assertion.
class InetFetchRedirects : public LocalSiteTest {
 protected:
  // Each entry is the scheme word of the listener that took the request plus its request line, in
  // logged order, e.g. "https GET /engine/set-cookies HTTP/1.1"; the scheme shows whether a hop
  // reached the plain or the secure listener.
  std::vector<std::string> RequestLines() {
    std::vector<std::string> lines;
    for (const demo::RecordedRequest& request : site().Requests()) {
      lines.push_back(std::string(request.secure ? "https " : "http ") + request.requestLine);
    }
    return lines;
  }
};

// A redirect back to itself never ends, so the engine stops at the hop limit and reports a failure
// with empty headers and body rather than handing back the last redirect; eleven logged requests
// pin the default limit at ten hops.
TEST_F(InetFetchRedirects, LoopEndsAsAFailureAtTheHopLimit) {
  const InetResult result = InetFetch(At("/engine/loop"), Settings());
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.body, "");
  EXPECT_EQ(result.responseHeaders, "");
  EXPECT_EQ(site().Requests().size(), 11u) << "the first request and ten hops";
}

TEST_F(InetFetchRedirects, ChainWithinTheLimitArrives) {
  // Both sides of the boundary: a ten-hop chain completes with the final body, an eleven-hop chain
  // fails with an empty body.
  for (const auto& [hops, completed] : {std::pair{10, true}, std::pair{11, false}}) {
    SCOPED_TRACE(hops);
    const InetResult result = InetFetch(At("/engine/chain?n=" + std::to_string(hops)), Settings());
    EXPECT_EQ(result.completed, completed);
    EXPECT_EQ(result.body, completed ? "end of chain\n" : "");
  }
}

TEST_F(InetFetchRedirects, HopLimitFollowsTheSettingsLimits) {
  // Settings() is changed in place before the fetches, so the hop limit is read from the limits
  // passed in: with 2, two hops still arrive and three fail.
  Settings().limits.maxRedirects = 2;
  EXPECT_TRUE(InetFetch(At("/engine/chain?n=2"), Settings()).completed);
  EXPECT_FALSE(InetFetch(At("/engine/chain?n=3"), Settings()).completed);
}

TEST_F(InetFetchRedirects, FollowedRedirectGivesTheFinalResponse) {
  const std::string url = At("/engine/redirect?to=/engine/set-cookies");
  const InetResult result = InetFetch(url, Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.body, "cookies set\n");
  // Only the final response is returned: its status line opens the block and no Location line from
  // the redirect survives.
  EXPECT_EQ(result.responseHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_EQ(result.responseHeaders.find("Location:"), std::string::npos);
  // The second request line carries the Location target, so each hop sends its own target rather
  // than the first one again.
  EXPECT_EQ(RequestLines(),
            (std::vector<std::string>{"https GET /engine/redirect?to=/engine/set-cookies HTTP/1.1",
                                      "https GET /engine/set-cookies HTTP/1.1"}));
  // Every hop carries the caller's block, the Referer of the first address included.
  for (const demo::RecordedRequest& request : site().Requests()) {
    EXPECT_EQ(request.Header("Referer"), url);
    EXPECT_EQ(request.Header("User-Agent"), std::string(DefaultUserAgent));
  }
}

TEST_F(InetFetchRedirects, RelativeLocationsResolveAgainstTheHop) {
  // The Location has no leading slash, so it resolves against the hop's directory: /dir/start?q=1
  // leads to /dir/next?a=1, and the hop's own query is not carried over.
  site().Route("", "/dir/start", [](const demo::DemoRequest&) {
    demo::DemoResponse response;
    response.status = 301;
    response.headerLines = {"Location: next?a=1"};
    return response;
  });
  ASSERT_TRUE(InetFetch(At("/dir/start?q=1"), Settings()).completed);
  EXPECT_EQ(RequestLines(), (std::vector<std::string>{"https GET /dir/start?q=1 HTTP/1.1",
                                                      "https GET /dir/next?a=1 HTTP/1.1"}));
}

TEST_F(InetFetchRedirects, NoRedirectReturnsTheRedirectItself) {
  InetRequest request;
  request.url = At("/engine/redirect?to=/lpl&code=302");
  // With noRedirect set, the 302 itself is the result, body and Location line included, and its
  // target is never requested.
  request.noRedirect = true;
  const InetResult result = InetFetch(request, Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.body, "moved to /lpl\n");
  EXPECT_EQ(result.responseHeaders.rfind("HTTP/1.1 302 Found\r\n", 0), 0u);
  EXPECT_NE(result.responseHeaders.find("\r\nLocation: /lpl\r\n"), std::string::npos);
  EXPECT_EQ(site().Requests().size(), 1u);
}

TEST_F(InetFetchRedirects, PlainToSecureIsFollowed) {
  // The first hop goes to the plain listener and points at the secure one; a move up from http to
  // https is followed.
  const std::string url = PlainAt("/engine/redirect?to=" + At("/engine/echo"));
  const InetResult result = InetFetch(url, Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(RequestLines(), (std::vector<std::string>{
                                "http GET /engine/redirect?to=" + At("/engine/echo") + " HTTP/1.1",
                                "https GET /engine/echo HTTP/1.1"}));
}

// A move down from https to http is not followed: the 302 comes back as a completed result after
// one request.
TEST_F(InetFetchRedirects, SecureToPlainIsNotFollowed) {
  const InetResult result =
      InetFetch(At("/engine/redirect?to=" + PlainAt("/engine/echo")), Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.responseHeaders.rfind("HTTP/1.1 302 Found\r\n", 0), 0u);
  EXPECT_EQ(site().Requests().size(), 1u);
}

TEST_F(InetFetchRedirects, MethodAndBodyPerStatus) {
  struct Case {
    int method;
    int status;
    const char* secondVerb;
    const char* secondBody;
  };
  // Method numbers as used here: 1 POST, 2 HEAD, 3 PUT, 5 DELETE. For a POST, 301, 302 and 303
  // give a bodiless GET while 307 and 308 keep verb and body; a PUT keeps itself on 302 but
  // becomes GET on 303; HEAD stays HEAD on 303.
  const Case cases[] = {
      {1, 301, "GET", ""},     {1, 302, "GET", ""},     {1, 303, "GET", ""},
      {1, 307, "POST", "a=1"}, {1, 308, "POST", "a=1"}, {3, 302, "PUT", "a=1"},
      {3, 303, "GET", ""},     {2, 303, "HEAD", ""},    {5, 307, "DELETE", "a=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << " " << c.status);
    // Cleared per case, so requests[1] is this case's second hop.
    site().ClearRequests();
    InetRequest request;
    request.url = At("/engine/redirect?to=/engine/echo&code=" + std::to_string(c.status));
    request.method = c.method;
    request.postText = "a=1";
    ASSERT_TRUE(InetFetch(request, Settings()).completed);
    const std::vector<demo::RecordedRequest> requests = site().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, c.secondVerb);
    EXPECT_EQ(requests[1].body, c.secondBody);
  }
}

TEST_F(InetFetchRedirects, CookieLineStaysWithItsOrigin) {
  // The plain twin is another origin (scheme and port): the caller's cookies do not follow.
  site().Route("", "/to-plain", [this](const demo::DemoRequest&) {
    demo::DemoResponse response;
    response.status = 302;
    response.headerLines = {"Location: " + At("/engine/cookie-lines")};
    return response;
  });
  InetRequest request;
  request.url = PlainAt("/to-plain");
  // Both the cookie string and a caller's credential line are set, so the check covers the Cookie
  // line and the Authorization line alike.
  request.cookies = "secret=1";
  request.extraHeaders = "Authorization: Basic dXNlcjpwYXNz";
  const InetResult result = InetFetch(request, Settings());
  ASSERT_TRUE(result.completed);
  const std::vector<demo::RecordedRequest> requests = site().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Cookie"), "secret=1");
  EXPECT_EQ(requests[0].Header("Authorization"), "Basic dXNlcjpwYXNz");
  EXPECT_EQ(requests[1].Header("Cookie"), std::nullopt);
  EXPECT_EQ(requests[1].Header("Authorization"), std::nullopt);
  // The target route echoes the Cookie lines it received, so an empty body confirms no cookie
  // crossed to the other origin.
  EXPECT_EQ(result.body, "");

  // Within the origin they do.
  site().ClearRequests();
  // This redirect stays on the secure listener, the same origin, so the caller's cookie goes out
  // again on the second hop.
  request.url = At("/engine/redirect?to=/engine/cookie-lines");
  ASSERT_TRUE(InetFetch(request, Settings()).completed);
  EXPECT_EQ(site().Requests().at(1).Header("Cookie"), "secret=1");
}

TEST_F(InetFetchRedirects, StoreReceivesCookiesOfEveryHop) {
  // The redirect response sets a cookie; the echoed body of the next hop shows it was kept and
  // sent on.
  site().Route("", "/login", [](const demo::DemoRequest&) {
    demo::DemoResponse response;
    response.status = 302;
    response.headerLines = {"Set-Cookie: token=t1; path=/", "Location: /engine/cookie-lines"};
    return response;
  });
  const InetResult result = InetFetch(At("/login"), Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.body, "Cookie: token=t1\n");
  // token=t1 was stored and sent, yet responseCookies stays empty, because the final response has
  // no Set-Cookie line of its own.
  EXPECT_EQ(result.responseCookies, "") << "only the final response's own Set-Cookie lines";
}

}  // namespace
}  // namespace quillane
