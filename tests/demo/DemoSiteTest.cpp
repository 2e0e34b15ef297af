// The local site itself: it must record what arrived byte for byte, refuse what it will not
// read, and let a test replace its routes.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ChunkedBody.h"
#include "DemoSite.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

// Sends raw bytes to the plain port and returns everything the site answers until it closes.
std::string Exchange(std::uint16_t port, const std::string& bytes) {
  // Connects to the loopback port, sends every byte and reads until the site closes or a receive
  // waits longer than 10 s; if connecting fails, the answer is empty. MSG_NOSIGNAL keeps a closed
  // peer from raising SIGPIPE.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (sent <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    char buffer[4096];
    ssize_t got;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
      answer.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return answer;
}

// The text before the first CRLF, or the whole answer if there is none.
std::string StatusLine(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}

class DemoSiteTest : public LocalSiteTest {};

TEST_F(DemoSiteTest, RefusesWhatItWillNotRead) {
  struct Case {
    std::string bytes;
    const char* status;
  };
  // A TLS hello on the plain port, a request line without a target or version, HTTP/2.0, a 70 KiB
  // header, an oversized or non-numeric Content-Length and a chunked request body must each bring
  // their own status.
  const Case cases[] = {
      {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", "HTTP/1.1 400 Bad Request"},  // a TLS hello
      {"GET\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET / HTTP/1.1\r\nX: " + std::string(70 * 1024, 'x') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"POST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", "HTTP/1.1 413 Content Too Large"},
      {"POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       "HTTP/1.1 501 Not Implemented"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(StatusLine(Exchange(site().PlainPort(), c.bytes)), c.status);
  }
}

TEST_F(DemoSiteTest, RecordsTheRequestAsItArrived) {
  // Double spaces, header names in mixed case, padded values and a line with no colon test how
  // faithfully the site keeps the request.
  const std::string head =
      "GET / 123  HTTP/1.1\r\nhost: example\r\nX-B:  spaced \r\nx-a: 1\r\nNoColon\r\n"
      "Connection: close\r\n\r\n";
  const std::string answer = Exchange(site().PlainPort(), head);
  EXPECT_EQ(StatusLine(answer), "HTTP/1.1 404 Not Found");
  const demo::RecordedRequest request = OnlyRequest();
  EXPECT_FALSE(request.secure);
  // The head is kept byte for byte, up to and including the empty line.
  EXPECT_EQ(request.head, head);
  EXPECT_EQ(request.requestLine, "GET / 123  HTTP/1.1");
  EXPECT_EQ(request.method, "GET");
  // The target is the text between the method's space and the space before the version, inner
  // spaces included.
  EXPECT_EQ(request.target, "/ 123 ");
  EXPECT_EQ(request.headerLines,
            (std::vector<std::string>{"host: example", "X-B:  spaced ", "x-a: 1", "NoColon",
                                      "Connection: close"}));
  // Header looks names up without regard to case and trims the value's spaces; a line with no
  // colon stays in headerLines but is never found by name.
  EXPECT_EQ(request.Header("X-A"), "1");
  EXPECT_EQ(request.Header("x-b"), "spaced");
  EXPECT_EQ(request.Header("NoColon"), std::nullopt);
}

TEST_F(DemoSiteTest, KeepsAConnectionForSeveralRequests) {
  // Two requests sent back to back on one connection; Content-Length 3 separates the body "abc"
  // from the next request line.
  const std::string answer = Exchange(site().PlainPort(),
                                      "POST /engine/echo HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"
                                      "GET /lpl HTTP/1.1\r\nConnection: close\r\n\r\n");
  // Only the first answer's status line is read.
  EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
  const std::vector<demo::RecordedRequest> requests = site().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, "abc");
  EXPECT_EQ(requests[1].target, "/lpl");
}

TEST_F(DemoSiteTest, TestRoutesOverrideAndReset) {
  // A route registered for POST replaces only POST on that path.
  site().Route("POST", "/lpl", [](const demo::DemoRequest& request) {
    demo::DemoResponse response;
    response.status = 201;
    response.headerLines = {"X-Got: " + request.body};
    return response;
  });
  const std::string post =
      Exchange(site().PlainPort(),
               "POST /lpl?x=1 HTTP/1.1\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi");
  EXPECT_EQ(StatusLine(post), "HTTP/1.1 201 Created");
  EXPECT_NE(post.find("\r\nX-Got: hi\r\n"), std::string::npos);
  // Another method still gets the room page.
  const std::string get =
      Exchange(site().PlainPort(), "GET /lpl HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_NE(get.find("\"state\":\"ON\""), std::string::npos);
  // An engine route can be replaced too, and ResetRoutes brings it back.
  site().Route("", "/engine/empty",
               [](const demo::DemoRequest&) { return demo::HtmlResponse(200, "replaced"); });
  EXPECT_NE(Exchange(site().PlainPort(), "GET /engine/empty HTTP/1.1\r\nConnection: close\r\n\r\n")
                .find("replaced"),
            std::string::npos);
  // After ResetRoutes, both the POST to the room page and the engine route answer as they did
  // before.
  site().ResetRoutes();
  EXPECT_EQ(
      StatusLine(Exchange(site().PlainPort(),
                          "POST /lpl HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")),
      "HTTP/1.1 200 OK");
  EXPECT_EQ(Exchange(site().PlainPort(), "GET /engine/empty HTTP/1.1\r\nConnection: close\r\n\r\n")
                .find("replaced"),
            std::string::npos);
}

// A body that only the connection's end ends would hang a client whose TLS does not report the
// server's close: every answer says its length or is chunked.
TEST_F(DemoSiteTest, EveryAnswerIsDelimitedByItsLengthOrChunked) {
  struct Case {
    const char* target;
    const char* framing;  // the header line that delimits the body
    const char* body;     // for chunked bodies: what the chunks hold, when it is short
  };
  // The last case gives an answer that is a page, not FLV, and so it has a length.
  const Case cases[] = {
      {"/", "Content-Length: ", nullptr},
      {"/lpl", "Content-Length: ", nullptr},
      {"/no-such-room", "Content-Length: ", nullptr},
      {"/g", "Content-Length: ", nullptr},
      {"/engine/slow", "Content-Length: 8192", nullptr},
      {"/engine/huge?bytes=70000", "Content-Length: 70000", nullptr},
      {"/engine/huge?bytes=70000&length=0", "Transfer-Encoding: chunked", nullptr},
      {"/engine/huge?bytes=0&length=0", "Transfer-Encoding: chunked", ""},
      {"/src/1199600700-live-stream.flv", "Content-Length: ", nullptr},  // not FLV: a page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string answer =
        Exchange(site().PlainPort(),
                 std::string("GET ") + c.target + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    const std::size_t headEnd = answer.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    const std::string head = answer.substr(0, headEnd + 2);
    EXPECT_NE(head.find(std::string("\r\n") + c.framing), std::string::npos) << head;
    const bool chunked = head.find("\r\nTransfer-Encoding: chunked\r\n") != std::string::npos;
    // Exactly one of chunked and Content-Length may appear.
    EXPECT_NE(chunked, head.find("Content-Length") != std::string::npos) << "one or the other";
    if (!chunked) continue;
    const demo_test::ChunkedBody body = demo_test::DecodeChunked(answer.substr(headEnd + 4));
    EXPECT_TRUE(body.last);
    EXPECT_FALSE(body.malformed);
    // Nothing may follow the terminating chunk.
    EXPECT_EQ(body.rest, 0u);
    if (c.body != nullptr) {
      EXPECT_EQ(body.data, c.body);
    } else {
      // Chunked cases without an expected body carry 70000 bytes that begin with "abc".
      EXPECT_EQ(body.data.size(), 70000u);
      EXPECT_EQ(body.data.substr(0, 3), "abc");
    }
  }
}

TEST_F(DemoSiteTest, HeadAnswersWithoutBody) {
  const std::string answer =
      Exchange(site().PlainPort(), "HEAD /lpl HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
  EXPECT_NE(answer.find("Content-Length: "), std::string::npos);
  // HEAD announces a length but sends no bytes after the head.
  EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "");
}

}  // namespace
}  // namespace quillane
