// What comes back: the raw header block of the final response and the whole body.

#include <gtest/gtest.h>

#include "EngineRoutes.h"
#include "http/InetFetch.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

class InetFetchResponse : public LocalSiteTest {};

TEST_F(InetFetchResponse, ErrorStatusesReturnTheirBody) {
  for (const int status : {400, 404, 500, 503}) {
    SCOPED_TRACE(status);
    const InetResult result =
        InetFetch(At("/engine/status?code=" + std::to_string(status)), Settings());
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.body, "status " + std::to_string(status) + "\n");
    EXPECT_EQ(result.responseHeaders.rfind("HTTP/1.1 " + std::to_string(status) + " ", 0), 0u);
  }
}

TEST_F(InetFetchResponse, RawHeaderBlockAsSent) {
  site().Route("GET", "/raw", [](const demo::DemoRequest&) {
    demo::DemoResponse response;
    response.status = 200;
    response.reason = "Fine";
    response.headerLines = {"content-type: text/plain", "X-Empty:", "X-Spaces:   a  b  ",
                            "Set-Cookie: a=1", "set-cookie: b=2"};
    response.body = "raw";
    return response;
  });
  const InetResult result = InetFetch(At("/raw"), Settings());
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.responseHeaders,
            "HTTP/1.1 200 Fine\r\ncontent-type: text/plain\r\nX-Empty:\r\nX-Spaces:   a  b  \r\n"
            "Set-Cookie: a=1\r\nset-cookie: b=2\r\nContent-Length: 3\r\n\r\n");
  EXPECT_EQ(result.responseCookies, "a=1");
}

TEST_F(InetFetchResponse, HeaderBlockBeyondFiveThousandBytesArrivesWithItsCookies) {
  // A fixed 5,000-byte buffer would drop this whole block and every cookie in it.
  for (const int bytes : {4000, 6000, 60000, 200000}) {
    SCOPED_TRACE(bytes);
    const InetResult result =
        InetFetch(At("/engine/big-headers?bytes=" + std::to_string(bytes)), Settings());
    ASSERT_TRUE(result.completed);
    EXPECT_GT(result.responseHeaders.size(), static_cast<std::size_t>(bytes));
    EXPECT_NE(result.responseHeaders.find("\r\nSet-Cookie: late=1; path=/\r\n"), std::string::npos);
    EXPECT_EQ(result.responseCookies, "late=1");
    EXPECT_EQ(result.body, "many headers\n");
  }
}

TEST_F(InetFetchResponse, HeaderLinesPastTheReadersLimitFailTheExchangeWhole) {
  // The header reader has a limit of its own, far below 10 MB and far above what a site sends;
  // past it the exchange fails as a whole: no part of the header block, no cookie set before the
  // long part and no body is handed out. The sizes stay clear of the reader's exact numbers.
  constexpr std::size_t kTenMegabytes = 10u << 20;
  site().Route("", "/t/cookie-then-long-line", [](const demo::DemoRequest&) {
    demo::DemoResponse response = demo::HtmlResponse(200, "after the headers\n");
    response.headerLines = {"Set-Cookie: early=1; path=/",
                            "X-Long: " + std::string(kTenMegabytes, 'l')};
    return response;
  });
  for (const std::string& path : {"/engine/long-line?bytes=" + std::to_string(kTenMegabytes),
                                  "/engine/big-headers?bytes=" + std::to_string(kTenMegabytes),
                                  std::string("/t/cookie-then-long-line")}) {
    SCOPED_TRACE(path);
    const InetResult result = InetFetch(At(path), Settings());
    EXPECT_FALSE(result.completed);
    EXPECT_TRUE(result.failure.has_value());
    EXPECT_EQ(result.responseHeaders, "");
    EXPECT_EQ(result.responseCookies, "");
    EXPECT_EQ(result.body, "");
  }

  // A line of 8 KiB, as long as the longest a server commonly takes, arrives whole.
  const InetResult fits = InetFetch(At("/engine/long-line?bytes=8192"), Settings());
  EXPECT_TRUE(fits.completed);
  EXPECT_NE(fits.responseHeaders.find("\r\nX-Long: " + std::string(8192, 'l') + "\r\n"),
            std::string::npos);
  EXPECT_EQ(fits.body, "one long header\n");
}

TEST_F(InetFetchResponse, BodyArrivesWholeWhateverItHolds) {
  struct Case {
    const char* path;
    std::size_t size;
  };
  const Case cases[] = {
      {"/engine/empty", 0},
      {"/engine/zero", 12},
      {"/engine/slow", 8 * 1024},
      {"/engine/huge?bytes=3000000", 3000000},
      {"/engine/huge?bytes=3000000&length=0", 3000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const InetResult result = InetFetch(At(c.path), Settings());
    ASSERT_TRUE(result.completed);
    ASSERT_EQ(result.body.size(), c.size);
    if (c.path != std::string_view("/engine/zero")) {
      for (std::size_t i = 0; i < c.size; i += 4099) {
        ASSERT_EQ(result.body[i], c.size == 0 ? 0 : demo::GeneratedByte(i)) << i;
      }
    }
  }
  EXPECT_EQ(InetFetch(At("/engine/zero"), Settings()).body, std::string("before\0after", 12));
}

TEST_F(InetFetchResponse, RoomPagesOfTheSite) {
  const InetResult live = InetFetch(At("/100100"), Settings());
  ASSERT_TRUE(live.completed);
  EXPECT_NE(live.body.find("\"state\":\"ON\""), std::string::npos);
  EXPECT_EQ(live.responseHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  const InetResult unknown = InetFetch(At("/ 123 "), Settings());
  ASSERT_TRUE(unknown.completed);
  EXPECT_EQ(unknown.responseHeaders.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);
  EXPECT_EQ(unknown.body.find("\"state\""), std::string::npos);
}

}  // namespace
}  // namespace quillane
