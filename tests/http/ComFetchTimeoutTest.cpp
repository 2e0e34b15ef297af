// The second request engine's time-outs against servers that say nothing. The waits are kept
// short by asking for a one-second time-out; the rule itself (-1, below 1, N seconds) is a table
// in the request tests.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "http/ComFetch.h"
#include "support/LocalSite.h"
#include "support/SilentServer.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

class ComFetchTimeout : public LocalSiteTest {};

// No response, ended by the time-out whose reason names `limit` ("the connect limit", "the idle
// limit").
void ExpectNoResponse(const ComResult& result, const std::string& limit) {
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.body, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.responseHeaders, "");
  EXPECT_EQ(result.responseCookies, "");
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_EQ(result.failure->kind, FailureKind::Timeout);
  EXPECT_TRUE(result.failure->reason.ends_with(" (" + limit + ")")) << result.failure->reason;
}

TEST_F(ComFetchTimeout, SilentServerEndsTheExchange) {
  // The handshake belongs to the connection: its silence ends at the connect limit; after a
  // connection the silence ends at the idle limit. The one time-out sets both.
  support::SilentServer silent;
  for (const bool secure : {true, false}) {
    SCOPED_TRACE(secure ? "TLS handshake unanswered" : "request unanswered");
    ComRequest request;
    request.url = silent.Origin(secure) + "/page";
    request.timeoutSeconds = 1;
    ExpectNoResponse(ComFetch(request, Settings()),
                     secure ? "the connect limit" : "the idle limit");
  }
}

TEST_F(ComFetchTimeout, EveryTimeOutValueLetsALiveServerAnswer) {
  // The extremes must not wrap into a time-out of zero or below.
  for (const int seconds : {INT_MIN, -2, -1, 0, 1, 3, INT_MAX}) {
    SCOPED_TRACE(seconds);
    ComRequest request;
    request.url = At("/engine/slow");
    request.timeoutSeconds = seconds;
    const ComResult result = ComFetch(request, Settings());
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.body.size(), 8u * 1024);
  }
}

TEST_F(ComFetchTimeout, BodyThatStopsEndsTheExchange) {
  ComRequest request;
  request.url = At("/engine/stall");
  request.timeoutSeconds = 1;
  const ComResult result = ComFetch(request, Settings());
  ExpectNoResponse(result, "the idle limit");
  EXPECT_EQ(result.failure->reason, "no data arrived for 1 s (the idle limit)");
  EXPECT_EQ(site().Requests().size(), 1u);
}

TEST_F(ComFetchTimeout, TimeOutIsTheLongestWaitNotTheWholeExchange) {
  // Twenty pieces 100 ms apart: twice the one-second time-out in all, but never silent for
  // more than a tenth of it, so a busy machine has 900 ms of margin on every wait.
  site().Route("", "/t/paced", [](const demo::DemoRequest&) {
    demo::DemoResponse response;
    response.contentLength = 20;
    response.pieceDelay = std::chrono::milliseconds(100);
    response.piece = [](std::size_t index) -> std::optional<std::string> {
      if (index >= 20) return std::nullopt;
      return std::string(1, static_cast<char>('a' + index));
    };
    return response;
  });
  for (const int seconds : {1, 0, -1}) {
    SCOPED_TRACE(seconds);
    ComRequest request;
    request.url = At("/t/paced");
    request.timeoutSeconds = seconds;
    const ComResult result = ComFetch(request, Settings());
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.body, "abcdefghijklmnopqrst");
  }
}

}  // namespace
}  // namespace quillane
