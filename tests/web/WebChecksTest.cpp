// What every request to the page must pass: the listening address, the Host and Origin checks,
// the rooms and qualities a request may name, and the password's bound on guesses.

#include <gtest/gtest.h>

#include <string>

#include "web/ListenAddress.h"
#include "web/RequestChecks.h"
#include "web/WebAccess.h"

namespace quillane {
namespace {

using std::chrono::seconds;

TEST(ListenAddress, ReadsHostAndPortAndTellsLoopbackApart) {
  // Each case gives whether the text parses and, when it does, the host, port and whether it
  // counts as loopback.
  struct Case {
    const char* text;
    bool valid;
    const char* host;
    int port;
    bool loopback;
  };
  const Case cases[] = {
      {"127.0.0.1:8765", true, "127.0.0.1", 8765, true},
      {"127.1.2.3:80", true, "127.1.2.3", 80, true},
      {"localhost:0", true, "localhost", 0, true},
      {"[::1]:8765", true, "::1", 8765, true},
      {"0.0.0.0:8765", true, "0.0.0.0", 8765, false},
      {"192.168.1.5:65535", true, "192.168.1.5", 65535, false},
      {"[::]:8765", true, "::", 8765, false},
      {"128.0.0.1:80", true, "128.0.0.1", 80, false},
      {"127.0.0.1.evil.example:80", true, "127.0.0.1.evil.example", 80, false},
      {"127.0.0.256:80", true, "127.0.0.256", 80, false},
      {"127.0.0.1", false, "", 0, false},
      {"127.0.0.1:", false, "", 0, false},
      {":8765", false, "", 0, false},
      {"127.0.0.1:65536", false, "", 0, false},
      {"127.0.0.1:-1", false, "", 0, false},
      {"127.0.0.1:80x", false, "", 0, false},
      {"::1:8765", false, "", 0, false},
      {"[]:8765", false, "", 0, false},
      {"host name:80", false, "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<ListenAddress> address = ParseListenAddress(c.text);
    // ASSERT ends the whole test at the first case whose parse result is wrong, since the fields
    // checked below would mean nothing.
    ASSERT_EQ(address.has_value(), c.valid);
    if (!address) continue;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(IsLoopback(*address), c.loopback);
  }
}

TEST(RequestChecks, OnlyThisMachinesNamesReachAPageWithoutPassword) {
  struct Case {
    const char* host;
    int port;
    bool allowed;
  };
  // The Host must name this machine and the listening port; without a port it passes only when
  // serving on 80, and the name's case counts, so LOCALHOST is refused.
  const Case cases[] = {
      {"127.0.0.1:8765", 8765, true},     {"localhost:8765", 8765, true},
      {"LOCALHOST:8765", 8765, false},    {"[::1]:8765", 8765, true},
      {"127.0.0.1:8766", 8765, false},  // another port: another page
      {"127.0.0.1", 8765, false},         {"127.0.0.1", 80, true},
      {"evil.example:8765", 8765, false},  // a name of a page elsewhere pointing here
      {"192.168.1.5:8765", 8765, false},  {"", 8765, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(LoopbackHost(c.host, c.port), c.allowed);
  }
}

TEST(RequestChecks, ChangesFromAnotherSiteAreRefused) {
  struct Case {
    const char* method;
    const char* origin;
    const char* host;
    const char* fetchSite;
    bool allowed;
  };
  const Case cases[] = {
      {"POST", "http://127.0.0.1:8765", "127.0.0.1:8765", "same-origin", true},
      {"DELETE", "HTTP://127.0.0.1:8765", "127.0.0.1:8765", "", true},
      {"POST", "", "127.0.0.1:8765", "", true},  // curl: neither header
      {"POST", "http://evil.example", "127.0.0.1:8765", "cross-site", false},
      {"POST", "http://127.0.0.1:8766", "127.0.0.1:8765", "", false},
      {"POST", "https://127.0.0.1:8765", "127.0.0.1:8765", "", false},
      {"POST", "null", "127.0.0.1:8765", "", false},  // a sandboxed frame or a file
      {"POST", "http://127.0.0.1:8765", "", "", false},
      {"POST", "", "127.0.0.1:8765", "cross-site", false},
      {"POST", "", "127.0.0.1:8765", "same-site", false},
      {"PUT", "http://evil.example", "127.0.0.1:8765", "", false},
      {"GET", "http://evil.example", "127.0.0.1:8765", "cross-site", true},  // reads change nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.origin + " " + c.fetchSite);
    EXPECT_EQ(SameOriginChange(c.method, c.origin, c.host, c.fetchSite), c.allowed);
  }
}

TEST(RequestChecks, RoomsAndQualitiesAreWhatAListCanKeep) {
  // Letters, digits, '_' and '-' make a room name.
  for (const char* room : {"100100", "lpl", "a_b-c", "0"}) {
    EXPECT_FALSE(RoomProblem(room)) << room;
  }
  // Empty names, spaces, slashes, dots, non-ASCII letters, a newline and '%' are each refused.
  for (const char* room : {"", "12 34", "../etc", "a/b", "房间", "100100\n", "%2e%2e"}) {
    EXPECT_TRUE(RoomProblem(room)) << room;
  }
  EXPECT_TRUE(RoomProblem(std::string(65, '1')));
  // 64 characters is the longest room name accepted, 65 is refused.
  EXPECT_FALSE(RoomProblem(std::string(64, '1')));
  // An empty quality is allowed, as are non-ASCII words with spaces.
  for (const char* quality : {"", "超清", "1080P 60帧", "best"}) {
    EXPECT_FALSE(QualityProblem(quality)) << quality;
  }
  for (const std::string& quality :
       {std::string("a\tb"), std::string("\xe8\xb6"), std::string("\xc0\xaf"),
        std::string("\xed\xa0\x80"), std::string("\xc2\x85"), std::string(65, 'q')}) {
    // A tab, each of the byte strings shown and 65 characters are refused.
    EXPECT_TRUE(QualityProblem(quality)) << quality;
  }
}

TEST(WebAccess, WithoutPasswordEverythingIsLetIn) {
  // nullopt means no password is set, so no login is needed.
  WebAccess access(std::nullopt);
  EXPECT_FALSE(access.Required());
  EXPECT_EQ(access.CheckPassword("", WebAccess::Clock::now()).verdict,
            WebAccess::Verdict::Accepted);
}

TEST(WebAccess, AThousandWrongPasswordsAreMostlyNotEvenHeard) {
  WebAccess access(std::string("correct horse"));
  // A fixed start time instead of the real clock makes the count of refusals the same on every
  // run.
  auto now = WebAccess::Clock::time_point() + seconds(1000);
  int heard = 0;
  int refused = 0;
  // A guess every 50 ms for 50 s.
  for (int i = 0; i < 1000; ++i) {
    const WebAccess::Login login = access.CheckPassword("guess" + std::to_string(i), now);
    if (login.verdict == WebAccess::Verdict::Wrong) ++heard;
    if (login.verdict == WebAccess::Verdict::TooMany) {
      ++refused;
      // Each refusal carries a retryAfter count of at least 1.
      EXPECT_GE(login.retryAfter.count(), 1);
    }
    now += std::chrono::milliseconds(50);
  }
  // The burst, then one every kFailureRefill.
  EXPECT_EQ(heard + refused, 1000);
  // The bound is the burst, plus 50 divided by kFailureRefill's count for the 50 s of guessing,
  // plus one more.
  EXPECT_LE(heard, kFailureBurst + 50 / kFailureRefill.count() + 1);
  EXPECT_GE(refused, 970);
  // While guesses are refused, the right password is refused unheard too...
  EXPECT_EQ(access.LogIn("correct horse", now).verdict, WebAccess::Verdict::TooMany);
  // ... and heard again once the allowance is back.
  now += kFailureRefill * 2;
  const WebAccess::Login login = access.LogIn("correct horse", now);
  ASSERT_EQ(login.verdict, WebAccess::Verdict::Accepted);
  EXPECT_EQ(login.session.size(), 64u);
  EXPECT_TRUE(access.SessionValid(login.session));
}

TEST(WebAccess, SessionsAreTheOnesGivenUntilEnded) {
  WebAccess access(std::string("pw"));
  const auto now = WebAccess::Clock::now();
  // The password must match exactly: another case, a trailing space or an empty string is Wrong.
  EXPECT_EQ(access.LogIn("pW", now).verdict, WebAccess::Verdict::Wrong);
  EXPECT_EQ(access.LogIn("pw ", now).verdict, WebAccess::Verdict::Wrong);
  EXPECT_EQ(access.LogIn("", now).verdict, WebAccess::Verdict::Wrong);
  const std::string first = access.LogIn("pw", now).session;
  const std::string second = access.LogIn("pw", now).session;
  // Each login makes a new session.
  EXPECT_NE(first, second);
  EXPECT_TRUE(access.SessionValid(first));
  EXPECT_FALSE(access.SessionValid(""));
  // A session one character short is not valid; a prefix is not enough.
  EXPECT_FALSE(access.SessionValid(first.substr(0, 63)));
  // Ending one session leaves the others valid.
  access.EndSession(first);
  EXPECT_FALSE(access.SessionValid(first));
  EXPECT_TRUE(access.SessionValid(second));
  // The oldest session ends when there are too many.
  for (std::size_t i = 0; i < kMostSessions; ++i)
    access.LogIn("pw", now);
  // With first ended, second is the oldest live session; kMostSessions more logins push it out.
  EXPECT_FALSE(access.SessionValid(second));
}

TEST(WebAccess, TokensAreFoundInTheirHeaders) {
  // The cookie's name must match whole, so a longer name ending in it does not count.
  EXPECT_EQ(SessionFromCookies("a=1; quillane_session=abc; b=2"), "abc");
  EXPECT_EQ(SessionFromCookies("quillane_session=abc"), "abc");
  EXPECT_EQ(SessionFromCookies("xquillane_session=abc"), "");
  EXPECT_EQ(SessionFromCookies(""), "");
  EXPECT_EQ(BearerToken("Bearer s3cret"), "s3cret");
  // The Bearer scheme is matched in any case; another scheme or an empty token gives nullopt.
  EXPECT_EQ(BearerToken("bearer s3cret"), "s3cret");
  EXPECT_EQ(BearerToken("Basic czNjcmV0"), std::nullopt);
  EXPECT_EQ(BearerToken("Bearer "), std::nullopt);
  // 16 random bytes come out as 32 lowercase hex characters, and two calls differ.
  const std::string token = RandomToken(16);
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(token, RandomToken(16));
}

}  // namespace
}  // namespace quillane
