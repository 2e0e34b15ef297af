// The limits every exchange runs under: a dead server or an endless body ends as a failure.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "http/InetFetch.h"
#include "http/TransferLimits.h"
#include "support/LocalSite.h"
#include "support/SilentServer.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

class InetFetchLimits : public LocalSiteTest {
 protected:
  void Shorten(std::chrono::milliseconds idle, std::uint64_t maxBody) {
    Settings().limits.idleTimeout = idle;
    Settings().limits.maxBodyBytes = maxBody;
  }

  // The exchange ended at a time-out, and the reason names the limit (" (the connect limit)",
  // " (the idle limit)") that ended it.
  static void ExpectEndedAt(const InetResult& result, const std::string& limit) {
    EXPECT_FALSE(result.completed);
    ASSERT_TRUE(result.failure.has_value());
    EXPECT_EQ(result.failure->kind, FailureKind::Timeout);
    EXPECT_TRUE(result.failure->reason.ends_with(" (" + limit + ")")) << result.failure->reason;
  }
};

TEST_F(InetFetchLimits, DefaultsAreFinite) {
  const TransferLimits limits;
  EXPECT_EQ(limits.connectTimeout, std::chrono::seconds(60));
  EXPECT_EQ(limits.idleTimeout, std::chrono::seconds(30));
  EXPECT_EQ(limits.maxBodyBytes, 32u * 1024 * 1024);
  EXPECT_EQ(limits.maxRedirects, 10);
}

TEST_F(InetFetchLimits, TlsHandshakeThatNeverAnswersEndsAtTheConnectTimeout) {
  TransferLimits& limits = Settings().limits;
  limits.connectTimeout = std::chrono::milliseconds(500);
  limits.idleTimeout = std::chrono::minutes(5);  // not the limit that ends it
  support::SilentServer silent;
  const InetResult result = InetFetch(silent.Origin(true) + "/", Settings());
  ExpectEndedAt(result, "the connect limit");
  EXPECT_EQ(result.responseHeaders, "");
}

TEST_F(InetFetchLimits, ConnectedServerThatNeverAnswersEndsAtTheIdleLimit) {
  TransferLimits& limits = Settings().limits;
  limits.connectTimeout = std::chrono::minutes(5);  // not the limit that ends it
  limits.idleTimeout = std::chrono::milliseconds(500);
  support::SilentServer silent;
  const InetResult result = InetFetch(silent.Origin(false) + "/", Settings());
  ExpectEndedAt(result, "the idle limit");
  EXPECT_EQ(result.failure->reason, "no data arrived for 500 ms (the idle limit)");
}

TEST_F(InetFetchLimits, ServerThatStopsSendingFailsTheExchange) {
  Shorten(std::chrono::seconds(1), 1024 * 1024);
  const InetResult result = InetFetch(At("/engine/stall"), Settings());
  ExpectEndedAt(result, "the idle limit");
  EXPECT_EQ(result.body, "") << "a part of a body is not handed out as the body";
  EXPECT_EQ(result.responseHeaders, "");
}

TEST_F(InetFetchLimits, ServerThatNeverAnswersFailsTheExchange) {
  Shorten(std::chrono::milliseconds(500), 1024 * 1024);
  site().Route("", "/silent", [](const demo::DemoRequest&) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return demo::HtmlResponse(200, "too late");
  });
  const InetResult result = InetFetch(At("/silent"), Settings());
  ExpectEndedAt(result, "the idle limit");
  EXPECT_EQ(result.body, "");
  EXPECT_EQ(site().Requests().size(), 1u) << "the request itself went out";
}

TEST_F(InetFetchLimits, BodyPastTheLimitFailsTheExchange) {
  Shorten(std::chrono::seconds(30), 1024 * 1024);
  struct Case {
    const char* path;
    bool completed;
  };
  const Case cases[] = {
      {"/engine/huge?bytes=1048577", false},           // announced too long
      {"/engine/huge?bytes=1048577&length=0", false},  // found too long while reading
      {"/engine/huge?bytes=1048576", true},
      {"/engine/huge?bytes=1048576&length=0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const InetResult result = InetFetch(At(c.path), Settings());
    EXPECT_EQ(result.completed, c.completed);
    EXPECT_EQ(result.body.size(), c.completed ? 1048576u : 0u);
    EXPECT_EQ(result.responseHeaders.empty(), !c.completed);
  }
}

TEST_F(InetFetchLimits, SlowButSteadyBodyIsNotCutOff) {
  // Pieces 50 ms apart against a limit far above that: a loaded machine must not cut it off.
  Shorten(std::chrono::seconds(3), 1024 * 1024);
  const InetResult result = InetFetch(At("/engine/slow"), Settings());
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.body.size(), 8u * 1024);
}

}  // namespace
}  // namespace quillane
