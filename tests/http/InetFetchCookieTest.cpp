// Cookies: the process-wide store for calls that supply none, the caller's own string otherwise.

#include <gtest/gtest.h>

#include "http/InetFetch.h"
#include "support/ClosedPort.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

// Each test starts from the fixture's state. CookieLinesSent reads the store's contents back
// through what the site received.
class InetFetchCookies : public LocalSiteTest {
 protected:
  // The Cookie lines the site received with one GET of /engine/cookie-lines.
  std::string CookieLinesSent(std::optional<Text> cookies = std::nullopt) {
    InetRequest request;
    request.url = At("/engine/cookie-lines");
    // With nullopt the request uses the process-wide store. Any engaged value, even an empty one,
    // is sent in its place.
    request.cookies = std::move(cookies);
    const InetResult result = InetFetch(request, Settings());
    EXPECT_TRUE(result.completed);
    return result.body;
  }
};

TEST_F(InetFetchCookies, SuppliedCookiesBypassTheStoreBothWays) {
  // Supplied, even empty: the response's cookies do not go into the store ...
  InetRequest request;
  request.url = At("/engine/cookie?name=kept&value=no");
  request.cookies = "";
  InetResult result = InetFetch(request, Settings());
  ASSERT_TRUE(result.completed);
  // The supplied empty string merged with the response's item gives the caller "kept=no", while
  // the store gets nothing.
  EXPECT_EQ(result.cookies, "kept=no");
  EXPECT_EQ(CookieLinesSent(), "");

  // ... and the store's cookies are not sent with them.
  ASSERT_TRUE(InetFetch(At("/engine/cookie?name=stored&value=1"), Settings()).completed);
  EXPECT_EQ(CookieLinesSent(), "Cookie: stored=1\n");
  EXPECT_EQ(CookieLinesSent(Text("")), "");
  EXPECT_EQ(CookieLinesSent(Text("mine=2")), "Cookie: mine=2\n");
}

TEST_F(InetFetchCookies, StoreCarriesCookiesAcrossCalls) {
  InetResult first = InetFetch(At("/engine/cookie?name=session&value=abc"), Settings());
  ASSERT_TRUE(first.completed);
  EXPECT_EQ(first.responseCookies, "session=abc");
  // With no cookies supplied, cookies stays nullopt and only responseCookies reports what was set.
  EXPECT_EQ(first.cookies, std::nullopt);
  InetFetch(At("/engine/cookie?name=lang&value=zh"), Settings());
  EXPECT_EQ(CookieLinesSent(), "Cookie: session=abc; lang=zh\n");
  InetFetch(At("/engine/cookie?name=session&value=def"), Settings());
  // The new session value replaces the stored one and keeps its place ahead of lang.
  EXPECT_EQ(CookieLinesSent(), "Cookie: session=def; lang=zh\n");
  ForgetStoredCookiesAndConnections();
  EXPECT_EQ(CookieLinesSent(), "");
}

// The expected value is the one CollectSetCookies gives for its documented block, so the
// lower-case line and the line without a blank after the colon are not counted.
TEST_F(InetFetchCookies, ResponseCookiesComeFromTheRawBlockCaseSensitively) {
  const InetResult result = InetFetch(At("/engine/set-cookies"), Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.responseCookies, "sid=abc; lang=zh; old=deleted");
}

TEST_F(InetFetchCookies, SuppliedCookiesAreMergedWithTheResponse) {
  struct Case {
    std::optional<bool> merge;
    const char* sent;
    std::optional<std::string> cookiesAfter;
    const char* responseCookies;
  };
  // With merge unset the result is the merged one. With true, sid is replaced, old=1 goes because
  // the response sends old=deleted, and keep=1 follows the received items. With false the string
  // comes back as sent, and responseCookies lists the received items unmerged.
  const Case cases[] = {
      {std::nullopt, "", "sid=abc; lang=zh", "sid=abc; lang=zh"},
      {true, "sid=old; keep=1; old=1", "sid=abc; lang=zh; keep=1", "sid=abc; lang=zh; keep=1"},
      {false, "sid=old; keep=1", "sid=old; keep=1", "sid=abc; lang=zh; old=deleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    InetRequest request;
    request.url = At("/engine/set-cookies");
    request.cookies = c.sent;
    request.mergeCookies = c.merge;
    const InetResult result = InetFetch(request, Settings());
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.cookies, c.cookiesAfter);
    EXPECT_EQ(result.responseCookies, c.responseCookies);
  }
  EXPECT_EQ(CookieLinesSent(), "") << "nothing of the above reached the store";
}

TEST_F(InetFetchCookies, CallerAccumulatesCookiesInItsOwnString) {
  // Trace: "a=0" becomes "b=1; a=0", then "a=2; b=1", then b=deleted removes b, leaving "a=2".
  Text jar = "a=0";
  for (const char* path : {"/engine/cookie?name=b&value=1", "/engine/cookie?name=a&value=2",
                           "/engine/cookie?name=b&value=deleted"}) {
    InetRequest request;
    request.url = At(path);
    request.cookies = jar;
    const InetResult result = InetFetch(request, Settings());
    ASSERT_TRUE(result.completed);
    jar = *result.cookies;
  }
  EXPECT_EQ(jar, "a=2");
  EXPECT_EQ(CookieLinesSent(jar), "Cookie: a=2\n");
}

// With nothing received, merging only cleans the supplied string: k=deleted is dropped and the
// repeated m=1 is kept once. responseCookies carries the same merged value.
TEST_F(InetFetchCookies, FailedExchangeStillMergesWithNothingReceived) {
  const support::ClosedPort closed;
  InetRequest request;
  request.url = "https://127.0.0.1:" + std::to_string(closed.Port()) + "/";
  request.cookies = "k=deleted; m=1; m=1";
  const InetResult result = InetFetch(request, Settings());
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.cookies, "m=1");
  EXPECT_EQ(result.responseCookies, "m=1");
}

}  // namespace
}  // namespace quillane
