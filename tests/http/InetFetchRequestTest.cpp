// What the engine puts on the wire, as the local site recorded it byte for byte.

#include <gtest/gtest.h>

#include "http/InetFetch.h"
#include "http/detail/RequestHeaderBlock.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

// Fixture with builders for the Host line, carrying the site's port, and the User-Agent line; the
// tests expect these two first in every sent head.
class InetFetchRequest : public LocalSiteTest {
 protected:
  std::string Host() { return "Host: 127.0.0.1:" + std::to_string(site().Port()); }
  std::string Agent(std::string_view agent = DefaultUserAgent) {
    return "User-Agent: " + std::string(agent);
  }
};

// Each address has a control byte in its path (CR LF, LF, tab, DEL); the fetch fails before
// connecting, so the log stays empty and the caller's header and cookie strings come back
// unchanged.
TEST_F(InetFetchRequest, ControlBytesInTheAddressSendNothing) {
  for (const char* tail : {"/a\r\nX-Injected: 1", "/a\nb", "/a\tb", "/a\x7f"}) {
    SCOPED_TRACE(tail);
    InetRequest request;
    request.url = At(tail);
    request.cookies = "a=1";
    request.extraHeaders = "X: 1";
    const InetResult result = InetFetch(request, Settings());
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(result.extraHeaders, "X: 1") << "nothing is rewritten for an address never opened";
    EXPECT_EQ(result.cookies, "a=1");
  }
  EXPECT_TRUE(site().Requests().empty());
}

TEST_F(InetFetchRequest, LoneLineBreakInsideAHeaderLineSendsNothing) {
  // Lines are split at CR LF only; a lone CR or LF left inside a line would start a line of its
  // own on the wire.
  struct Case {
    const char* extra;
    const char* cookies;
  };
  // A lone LF or CR inside the extra block, or an LF inside the cookie string, each fail the fetch
  // before anything reaches the site.
  const Case cases[] = {{"X-A: 1\nX-Injected", ""}, {"X-A: 1\rX-Injected", ""}, {"", "a=1\nX-B"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    InetRequest request;
    request.url = At("/engine/echo");
    request.extraHeaders = c.extra;
    request.cookies = c.cookies;
    const InetResult result = InetFetch(request, Settings());
    EXPECT_FALSE(result.completed);
  }
  EXPECT_TRUE(site().Requests().empty());
}

// With the default settings the engine completes the block after Host and User-Agent with Accept,
// a Referer set to the address itself, and Accept-Language; the echo route answers with the
// request head it read, so the body equals the recorded head.
TEST_F(InetFetchRequest, DefaultGetSendsTheCompletedBlock) {
  const std::string url = At("/engine/echo");
  const InetResult result = InetFetch(url, Settings());
  ASSERT_TRUE(result.completed);
  const demo::RecordedRequest sent = OnlyRequest();
  EXPECT_EQ(sent.head, "GET /engine/echo HTTP/1.1\r\n" + Host() + "\r\n" + Agent() +
                           "\r\nAccept: */*\r\nReferer: " + url +
                           "\r\nAccept-Language: zh-cn\r\n\r\n");
  EXPECT_EQ(sent.body, "");
  // extraHeaders in the result holds only the completed caller block, without Host, User-Agent or
  // the closing blank line; cookies stays nullopt when none were given.
  EXPECT_EQ(result.extraHeaders, "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn");
  EXPECT_EQ(result.body, sent.head);
  EXPECT_EQ(result.cookies, std::nullopt);
}

TEST_F(InetFetchRequest, TargetGoesOutAsWritten) {
  // Blanks, a fragment and upper case stay; nothing is percent-encoded or cut.
  const std::pair<std::string, std::string> cases[] = {
      {"/ 123 ", "GET / 123  HTTP/1.1"},
      {"/Room/A?x=1&y=%41#top", "GET /Room/A?x=1&y=%41#top HTTP/1.1"},
      {"/a/../b", "GET /a/../b HTTP/1.1"},
      {"/\xE4\xB8\xAD", "GET /\xE4\xB8\xAD HTTP/1.1"},
  };
  for (const auto& [path, line] : cases) {
    SCOPED_TRACE(path);
    site().ClearRequests();
    InetFetch(At(path), Settings());
    // The fetch result is not checked here, only the request line the site recorded.
    EXPECT_EQ(OnlyRequest().requestLine, line);
  }
}

TEST_F(InetFetchRequest, QueryGluedToThePortIsNotSent) {
  // The port is read up to its first non-digit and the path starts at a "/": there is none.
  const InetResult result = InetFetch(At("?x=1"), Settings());
  // The fetch still completes, with "/" alone as its target.
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(OnlyRequest().requestLine, "GET / HTTP/1.1");
}

TEST_F(InetFetchRequest, UpperCaseSchemeAndHostStillConnect) {
  const std::string url = "HTTPS://127.0.0.1:" + std::to_string(site().Port()) + "/lpl";
  const InetResult result = InetFetch(url, Settings());
  EXPECT_TRUE(result.completed);
  // Scheme and host match without regard to case, while the Referer keeps the address exactly as
  // written, capitals included.
  EXPECT_EQ(OnlyRequest().Header("Referer"), url);
}

TEST_F(InetFetchRequest, CallersLinesAreNormalisedAndKeptInOrder) {
  struct Case {
    const char* extra;
    bool complete;
    std::vector<std::string> lines;  // after the Host and User-Agent lines
  };
  const std::string referer = "Referer: " + At("/engine/echo");
  const Case cases[] = {
      // An empty block goes out empty: no Accept of libcurl's own.
      {"", false, {}},
      {"x-requested-with: XMLHttpRequest\r\naccept:*/*\r\nfoo: ",
       false,
       {"X-Requested-With: XMLHttpRequest", "Foo:"}},
      {"Referer: a: b\r\nX-: 1\r\n-x-y: 2", false, {"Referer:", "X: 1", "-X-Y: 2"}},
      {"x-a: 1", true, {"X-A: 1", "Accept: */*", referer, "Accept-Language: zh-cn"}},
      {"Accept: text/html\r\nAccept-Language: en",
       true,
       {"Accept: text/html", "Accept-Language: en", referer}},
      {"X-Dup: 1\r\nX-Dup: 2", false, {"X-Dup: 1", "X-Dup: 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    site().ClearRequests();
    InetRequest request;
    request.url = At("/engine/echo");
    request.extraHeaders = c.extra;
    request.completeHeaders = c.complete;
    ASSERT_TRUE(InetFetch(request, Settings()).completed);
    // Host and User-Agent lead every case, so only the caller's part differs between them.
    std::vector<std::string> expected = {Host(), Agent()};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(OnlyRequest().headerLines, expected);
  }
}

// With completion off, a User-Agent line is taken out of the caller's lines and sent once in the
// agent slot, right after Host, whether it came first or later.
TEST_F(InetFetchRequest, AgentComesFromTheCallersLines) {
  struct Case {
    const char* extra;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // The caller's own line goes out in its place, once.
      {"user-agent: Foo", {Host(), "User-Agent: Foo"}},
      {"X: 1\r\nuser-agent: Foo", {Host(), "X: 1", "User-Agent: Foo"}},
      // Dropped by normalisation (no blank after the colon): the agent still carries it.
      {"user-agent:Foo", {Host(), "User-Agent: Foo"}},
      // The fallback agent runs over two lines; only its first line may become the agent.
      {"X: 1\r\nuser-agent:Foo", {Host(), "User-Agent: 1", "X: 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    site().ClearRequests();
    InetRequest request;
    request.url = At("/engine/echo");
    request.extraHeaders = c.extra;
    request.completeHeaders = false;
    ASSERT_TRUE(InetFetch(request, Settings()).completed);
    EXPECT_EQ(OnlyRequest().headerLines, c.lines);
  }
}

// The cookie string turns into a Cookie line after the caller's lines are normalised, with or
// without a leading "Cookie: "; an empty caller block leaves the reported block starting with CR
// LF, and an empty cookie string adds no line.
TEST_F(InetFetchRequest, CookieLineIsAppendedAfterNormalisation) {
  struct Case {
    const char* cookies;
    std::vector<std::string> lines;
    const char* sentBlock;
  };
  const Case cases[] = {
      {"", {}, ""},
      {"a=1", {"Cookie: a=1"}, "\r\nCookie: a=1"},
      {"Cookie: a=1; b=2", {"Cookie: a=1; b=2"}, "\r\nCookie: a=1; b=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cookies);
    site().ClearRequests();
    InetRequest request;
    request.url = At("/engine/echo");
    request.cookies = c.cookies;
    request.completeHeaders = false;
    const InetResult result = InetFetch(request, Settings());
    ASSERT_TRUE(result.completed);
    std::vector<std::string> expected = {Host(), Agent()};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(OnlyRequest().headerLines, expected);
    EXPECT_EQ(result.extraHeaders, c.sentBlock);
  }
}

// Method numbers: 0, and anything outside 1 to 7 such as -1 and 9, send a bodiless GET even with
// postText set. postBytes wins over postText (five bytes go out). POST always carries the form
// Content-Type, with Content-Length 0 for an empty body; PUT sends Content-Length even when empty,
// while DELETE sends one only with a body. No case sends an Expect line.
TEST_F(InetFetchRequest, MethodsAndBodies) {
  struct Case {
    int method;
    const char* postText;
    const char* postBytes;
    const char* verb;
    const char* body;
    std::optional<std::string> contentType;
    std::optional<std::string> contentLength;
  };
  const Case cases[] = {
      {-1, "ignored", "", "GET", "", std::nullopt, std::nullopt},
      {9, "", "", "GET", "", std::nullopt, std::nullopt},
      {0, "a=1", "", "GET", "", std::nullopt, std::nullopt},
      {1, "a=1&b=2", "", "POST", "a=1&b=2", "application/x-www-form-urlencoded", "7"},
      {1, "text", "bytes", "POST", "bytes", "application/x-www-form-urlencoded", "5"},
      {1, "", "", "POST", "", "application/x-www-form-urlencoded", "0"},
      {3, "put body", "", "PUT", "put body", std::nullopt, "8"},
      {3, "", "", "PUT", "", std::nullopt, "0"},
      {4, "", "", "OPTIONS", "", std::nullopt, std::nullopt},
      {5, "", "", "DELETE", "", std::nullopt, std::nullopt},
      {5, "gone", "", "DELETE", "gone", std::nullopt, "4"},
      {6, "", "", "TRACE", "", std::nullopt, std::nullopt},
      {7, "", "", "CONNECT", "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << " " << c.postText << "|" << c.postBytes);
    site().ClearRequests();
    InetRequest request;
    request.url = At("/engine/echo");
    request.method = c.method;
    request.postText = c.postText;
    request.postBytes = c.postBytes;
    const InetResult result = InetFetch(request, Settings());
    ASSERT_TRUE(result.completed);
    const demo::RecordedRequest sent = OnlyRequest();
    EXPECT_EQ(sent.method, c.verb);
    EXPECT_EQ(sent.body, c.body);
    EXPECT_EQ(sent.Header("Content-Type"), c.contentType);
    EXPECT_EQ(sent.Header("Content-Length"), c.contentLength);
    EXPECT_EQ(sent.Header("Expect"), std::nullopt);
    // result.postBytes reports the body actually sent for methods 1 to 7, and the caller's
    // postBytes untouched otherwise.
    EXPECT_EQ(result.postBytes, c.method >= 1 && c.method <= 7 ? c.body : c.postBytes);
  }
}

// A 2 MiB body arrives in full and still has no Expect line in front of it.
TEST_F(InetFetchRequest, LargePostGoesOutWithoutExpect) {
  InetRequest request;
  request.url = At("/engine/echo");
  request.method = 1;
  request.postBytes = std::string(2 * 1024 * 1024, 'p');
  ASSERT_TRUE(InetFetch(request, Settings()).completed);
  const demo::RecordedRequest sent = OnlyRequest();
  EXPECT_EQ(sent.body.size(), request.postBytes.size());
  EXPECT_EQ(sent.Header("Expect"), std::nullopt);
}

// The body is taken by its length, so its zero bytes neither cut it short nor get dropped: all
// four bytes arrive.
TEST_F(InetFetchRequest, BodyWithZeroBytesGoesOutWhole) {
  InetRequest request;
  request.url = At("/engine/echo");
  request.method = 3;
  request.postBytes = std::string("a\0b\0", 4);
  ASSERT_TRUE(InetFetch(request, Settings()).completed);
  EXPECT_EQ(OnlyRequest().body, request.postBytes);
}

// HEAD (2) sends no body despite postText and reads none, although the response declares a
// Content-Length; the result's postBytes still reports the unsent text.
TEST_F(InetFetchRequest, HeadSendsNoBodyAndWaitsForNone) {
  InetRequest request;
  request.url = At("/lpl");
  request.method = 2;
  request.postText = "not sent";
  const InetResult result = InetFetch(request, Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.body, "");
  EXPECT_NE(result.responseHeaders.find("Content-Length: "), std::string::npos);
  const demo::RecordedRequest sent = OnlyRequest();
  EXPECT_EQ(sent.method, "HEAD");
  EXPECT_EQ(sent.body, "");
  EXPECT_EQ(result.postBytes, "not sent");
}

}  // namespace
}  // namespace quillane
