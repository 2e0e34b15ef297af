// The limits every exchange runs under: a dead server or an endless body ends as a failure.

#include <gtest/gtest.h>

#include <thread>

#include "http/InetFetch.h"
#include "http/TransferLimits.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

class InetFetchLimits : public LocalSiteTest {
 protected:
  void Shorten(std::chrono::milliseconds idle, std::uint64_t maxBody) {
    TransferLimits limits;
    limits.idleTimeout = idle;
    limits.maxBodyBytes = maxBody;
    SetTransferLimits(limits);
  }
};

TEST_F(InetFetchLimits, DefaultsAreFinite) {
  const TransferLimits limits;
  EXPECT_EQ(limits.connectTimeout, std::chrono::seconds(60));
  EXPECT_EQ(limits.idleTimeout, std::chrono::seconds(30));
  EXPECT_EQ(limits.maxBodyBytes, 256u * 1024 * 1024);
  EXPECT_EQ(limits.maxRedirects, 10);
}

TEST_F(InetFetchLimits, ServerThatStopsSendingFailsTheExchange) {
  Shorten(std::chrono::seconds(1), 1024 * 1024);
  const InetResult result = InetFetch(At("/engine/stall"));
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.body, "") << "a part of a body is not handed out as the body";
  EXPECT_EQ(result.responseHeaders, "");
}

TEST_F(InetFetchLimits, ServerThatNeverAnswersFailsTheExchange) {
  Shorten(std::chrono::milliseconds(500), 1024 * 1024);
  site().Route("", "/silent", [](const demo::DemoRequest&) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return demo::HtmlResponse(200, "too late");
  });
  const InetResult result = InetFetch(At("/silent"));
  EXPECT_FALSE(result.completed);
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
    const InetResult result = InetFetch(At(c.path));
    EXPECT_EQ(result.completed, c.completed);
    EXPECT_EQ(result.body.size(), c.completed ? 1048576u : 0u);
    EXPECT_EQ(result.responseHeaders.empty(), !c.completed);
  }
}

TEST_F(InetFetchLimits, SlowButSteadyBodyIsNotCutOff) {
  Shorten(std::chrono::seconds(1), 1024 * 1024);
  const InetResult result = InetFetch(At("/engine/slow"));
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.body.size(), 8u * 1024);
}

}  // namespace
}  // namespace quillane
