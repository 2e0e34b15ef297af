// What the second request engine puts on the wire, as the local site recorded it byte for byte:
// the completed and normalised lines set one by one, the Cookie line, methods and bodies.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "http/ComFetch.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

// The User-Agent line the engine adds when the caller's block has none; tests compare it byte for
// byte, both on the wire and in the block written back.
const std::string kAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Helpers that turn the site's recorded request into text the tables can compare against, on top
// of the local site and the settings from LocalSiteTest.
class ComFetchWire : public LocalSiteTest {
 protected:
  // The Host line as the client must send it, with the port the local site happens to listen on,
  // so expected heads can be built exactly.
  std::string Host() { return "Host: 127.0.0.1:" + std::to_string(site().Port()); }
  // The header lines that arrived after the Host line, in order, each followed by CR LF.
  std::string LinesAfterHost(const demo::RecordedRequest& sent) {
    std::string lines;
    for (std::size_t i = 0; i < sent.headerLines.size(); ++i) {
      // The first recorded line is checked instead of joined, so the tables' onWire texts never
      // hold the Host line; if it is not first, the expectation fails but the remaining lines are
      // still gathered.
      if (i == 0) {
        EXPECT_EQ(sent.headerLines[0], Host()) << "the Host line comes first, from the client";
        continue;
      }
      // Every line gets its own CR LF: a request with no lines after Host yields "", and any other
      // expected text ends in "\r\n".
      lines += sent.headerLines[i] + "\r\n";
    }
    return lines;
  }
};

// Three refused addresses: no scheme, a scheme other than http or https, and port 0.
TEST_F(ComFetchWire, RejectedAddressSendsNothingAndAnswersLikeNoResponse) {
  for (const std::string url : {"hosta/a", "ftp://127.0.0.1/x", "https://127.0.0.1:0/"}) {
    SCOPED_TRACE(url);
    ComRequest request;
    request.url = url;
    request.cookies = "a=1";
    const ComResult result = ComFetch(request, Settings());
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.responseHeaders, "");
    // The block was still completed and the cookies merged with nothing, as after a failed send.
    EXPECT_EQ(result.extraHeaders,
              "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n" + kAgent);
    // The supplied cookies come back unchanged in both fields, though nothing was answered.
    EXPECT_EQ(result.cookies, "a=1");
    EXPECT_EQ(result.responseCookies, "a=1");
  }
  // Checked once after the loop: none of the three addresses reached the site.
  EXPECT_TRUE(site().Requests().empty());
}

TEST_F(ComFetchWire, ControlBytesInTheAddressSendNothing) {
  // The address also becomes the Referer line: a line break in it would inject a header line.
  for (const char* tail : {"/a\r\nX-Injected: 1", "/a\nb", "/a\tb", "/a\x7f"}) {
    SCOPED_TRACE(tail);
    // At appends the tail to the site's origin. A tab is refused here too, although a header line
    // may hold one.
    const ComResult result = ComFetch(At(tail), Settings());
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_TRUE(site().Requests().empty());
}

// A moved-from client as the request object is refused before the block is completed. The block
// comes back exactly as given, with no defaults and no normalising, and the response cookies stay
// empty, unlike the rejected address above.
TEST_F(ComFetchWire, InvalidClientSendsNothingAndWritesNothing) {
  ComClient client;
  ComClient taken = std::move(client);
  ComRequest request;
  request.url = At("/engine/echo");
  request.cookies = "a=1";
  request.extraHeaders = "x: 1";
  request.requestObject = &client;  // moved from: no request object
  const ComResult result = ComFetch(request, Settings());
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.extraHeaders, "x: 1");
  EXPECT_EQ(result.cookies, "a=1");
  EXPECT_EQ(result.responseCookies, "");
  EXPECT_TRUE(site().Requests().empty());
  // The move left the receiving client valid; only the source lost its object.
  EXPECT_TRUE(taken.Valid());
}

// With nothing but an address, the engine sends four lines after Host, and the Referer line is the
// address itself.
TEST_F(ComFetchWire, AddressAloneSendsTheFourDefaultLines) {
  const std::string url = At("/engine/echo?x=1");
  const ComResult result = ComFetch(url, Settings());
  ASSERT_TRUE(result.completed);
  const demo::RecordedRequest sent = OnlyRequest();
  EXPECT_EQ(sent.head, "GET /engine/echo?x=1 HTTP/1.1\r\n" + Host() +
                           "\r\nAccept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n" +
                           kAgent + "\r\n\r\n");
  EXPECT_EQ(sent.body, "");
  EXPECT_EQ(result.extraHeaders,
            "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n" + kAgent);
  // /engine/echo answers with the head it received, so the body equals the recorded head.
  EXPECT_EQ(result.body, sent.head);
  EXPECT_EQ(result.status, 200);
  // No cookies were supplied, so the cookie field stays empty while the response cookies are an
  // empty text.
  EXPECT_EQ(result.cookies, std::nullopt);
  EXPECT_EQ(result.responseCookies, "");
}

TEST_F(ComFetchWire, HeaderLinesSetOneByOne) {
  struct Case {
    std::string name, extra;
    std::optional<bool> complete;
    int method;
    std::string writtenBack;  // the caller's block afterwards ({url} stands for the address)
    std::string onWire;       // the lines after Host
  };
  const std::string defaults =
      "Accept: */*\r\nReferer: {url}\r\nAccept-Language: zh-cn\r\n" + kAgent;
  // complete: nullopt means the default completion and false means none. In the fifth case,
  // "accept: text/html" is written back normalised, but on the wire the default Accept line
  // replaces it and the defaults follow X: 1.
  const std::vector<Case> cases = {
      {"nothing completed, nothing set", "", false, 0, "", ""},
      {"a line without colon sets nothing", "junk", false, 0, "", ""},
      {"names normalised, order kept", "x-one: 1\r\nx-two: a: b\r\nx-three:3\r\nfoo-: v", false, 0,
       "X-One: 1\r\nX-Two: \r\nFoo: v", "X-One: 1\r\nX-Two:\r\nFoo: v\r\n"},
      {"a lower-case accept gets the default too, which replaces it", "accept: text/html",
       std::nullopt, 0, "Accept: text/html\r\n" + defaults, defaults + "\r\n"},
      {"a default line replaces the caller's at the end", "accept: text/html\r\nX: 1", std::nullopt,
       0, "Accept: text/html\r\nX: 1\r\n" + defaults, "X: 1\r\n" + defaults + "\r\n"},
      {"a line of a name set again moves to the end", "X-A: 1\r\nX-B: 2\r\nx-a: 3", false, 0,
       "X-A: 1\r\nX-B: 2\r\nX-A: 3", "X-B: 2\r\nX-A: 3\r\n"},
      {"an empty value clears a line set before", "X-A: 1\r\nX-B: 2\r\nX-A: ", false, 0,
       "X-A: 1\r\nX-B: 2\r\nX-A: ", "X-B: 2\r\n"},
      {"the caller's own lines stand", "User-Agent: me\r\nReferer: r\r\nAccept: a/b", std::nullopt,
       0, "User-Agent: me\r\nReferer: r\r\nAccept: a/b\r\nAccept-Language: zh-cn",
       "User-Agent: me\r\nReferer: r\r\nAccept: a/b\r\nAccept-Language: zh-cn\r\n"},
      {"POST adds the form type", "", std::nullopt, 1,
       defaults + "\r\nContent-Type: application/x-www-form-urlencoded",
       "Accept: */*\r\nReferer: {url}\r\nAccept-Language: zh-cn\r\n" + kAgent +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 0\r\n"},
      {"a line with a lone LF is refused, the others go", "X-A: 1\nX-B\r\nX-C: 3", false, 0,
       "X-A: 1\nX-B\r\nX-C: 3", "X-C: 3\r\n"},
  };
  // Cleared for each case, so that OnlyRequest sees just this case's single request.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site().ClearRequests();
    ComRequest request;
    request.url = At("/engine/echo");
    request.extraHeaders = c.extra;
    request.completeHeaders = c.complete;
    request.method = c.method;
    const ComResult result = ComFetch(request, Settings());
    ASSERT_TRUE(result.completed);
    // Puts the request's address in place of every "{url}", since the default Referer line holds
    // it.
    auto withUrl = [&](std::string text) {
      for (std::size_t at; (at = text.find("{url}")) != std::string::npos;)
        text.replace(at, 5, request.url);
      return text;
    };
    EXPECT_EQ(result.extraHeaders, withUrl(c.writtenBack));
    EXPECT_EQ(LinesAfterHost(OnlyRequest()), withUrl(c.onWire));
  }
}

// A cookie text that is absent and one that is empty send different things: no Cookie line, or an
// empty one. When a Cookie line is sent, it comes before the block's lines.
TEST_F(ComFetchWire, CookieLine) {
  struct Case {
    std::string name;
    std::optional<std::string> cookies;
    std::string extra;
    std::string onWire;
  };
  const std::vector<Case> cases = {
      {"not supplied: no Cookie line", std::nullopt, "X: 1", "X: 1\r\n"},
      {"supplied empty: an empty Cookie line", "", "X: 1", "Cookie: \r\nX: 1\r\n"},
      {"supplied: sent as it stands", "a=1; b=2", "X: 1", "Cookie: a=1; b=2\r\nX: 1\r\n"},
      {"a Cookie line of the block replaces it", "a=1", "Cookie: z=9\r\nX: 1",
       "Cookie: z=9\r\nX: 1\r\n"},
      {"a cookie text with a line break is refused", "a=1\r\nX-Injected: 1", "X: 1", "X: 1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site().ClearRequests();
    ComRequest request;
    request.url = At("/engine/echo");
    request.cookies = c.cookies;
    request.extraHeaders = c.extra;
    // Without completion, no default lines stand between the Cookie line and the block.
    request.completeHeaders = false;
    const ComResult result = ComFetch(request, Settings());
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(LinesAfterHost(OnlyRequest()), c.onWire);
  }
}

// Method indexes as the cases show: 0 GET, 1 POST, 3 PUT, 4 OPTIONS and 5 DELETE. Indexes 9 and -1
// both fall back to GET.
TEST_F(ComFetchWire, MethodsAndBodies) {
  struct Case {
    std::string name;
    int method;
    std::string postText;
    std::string postBytes;
    std::string requestLine;
    std::string body;
  };
  // The byte case gives length 7 explicitly, so the zero byte and 0xFF stay in the body instead of
  // ending the string.
  const std::vector<Case> cases = {
      {"index 9 is GET", 9, "", "", "GET /engine/echo HTTP/1.1", ""},
      {"index -1 is GET", -1, "", "", "GET /engine/echo HTTP/1.1", ""},
      {"GET sends a body it is given", 0, "q=1", "", "GET /engine/echo HTTP/1.1", "q=1"},
      {"POST of the text", 1, "a=1&b=2", "", "POST /engine/echo HTTP/1.1", "a=1&b=2"},
      {"POST: bytes win over text", 1, "text", std::string("b\0y\xFFtes", 7),
       "POST /engine/echo HTTP/1.1", std::string("b\0y\xFFtes", 7)},
      {"PUT of the text", 3, "put body", "", "PUT /engine/echo HTTP/1.1", "put body"},
      {"DELETE with bytes", 5, "", "gone", "DELETE /engine/echo HTTP/1.1", "gone"},
      {"OPTIONS without body", 4, "", "", "OPTIONS /engine/echo HTTP/1.1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site().ClearRequests();
    ComRequest request;
    request.url = At("/engine/echo");
    request.method = c.method;
    request.postText = c.postText;
    request.postBytes = c.postBytes;
    const ComResult result = ComFetch(request, Settings());
    ASSERT_TRUE(result.completed);
    const demo::RecordedRequest sent = OnlyRequest();
    EXPECT_EQ(sent.requestLine, c.requestLine);
    EXPECT_EQ(sent.body, c.body);
    EXPECT_EQ(result.status, 200);
    // No Expect line is sent for any method, so the body goes out without waiting for a 100
    // answer.
    EXPECT_FALSE(sent.Header("Expect").has_value());
    // A form Content-Type is sent only for POST, even when another method carries a body.
    if (c.method != 1) {
      EXPECT_FALSE(sent.Header("Content-Type").has_value()) << "only POST gets a form type";
    }
  }
}

// Index 2 is HEAD: the answer announces a body that never follows, so the exchange completes only
// if the engine does not wait for it.
TEST_F(ComFetchWire, HeadWaitsForNoBody) {
  ComRequest request;
  request.url = At("/engine/echo");
  request.method = 2;
  const ComResult result = ComFetch(request, Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(OnlyRequest().requestLine, "HEAD /engine/echo HTTP/1.1");
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, "");
}

}  // namespace
}  // namespace quillane
