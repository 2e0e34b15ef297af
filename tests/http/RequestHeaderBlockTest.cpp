// The agent the engine reads from the caller's lines and the block it completes; what reaches
// the wire is checked through the local site in InetFetchRequestTest.

#include <gtest/gtest.h>

#include "http/InetFetch.h"
#include "http/detail/RequestHeaderBlock.h"

namespace quillane {
namespace {

TEST(RequestHeaderBlock, AgentFromTheCallersLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"", DefaultUserAgent.data()},
      {"X: 1", DefaultUserAgent.data()},
      {"user-agent: Foo", "Foo"},
      {"User-Agent:  Bar  \r\nX: 1", "Bar"},
      {"X: 1\r\nuser-agent: Foo", "1\r\nuser-agent: Foo"},
      {"User-Agent: \r\nX: 2", "\r\nX: 2"},
  };
  for (const auto& [headers, agent] : cases) {
    SCOPED_TRACE(headers);
    EXPECT_EQ(AgentFromHeaders(headers), agent);
  }
}

TEST(RequestHeaderBlock, TheFirstEngineCompletesOnlyMissingLines) {
  struct Case {
    const char* headers;
    int method;
    const char* block;
  };
  const Case cases[] = {
      {"", 0, "Accept: */*\r\nReferer: U\r\nAccept-Language: zh-cn"},
      {"", 1,
       "Accept: */*\r\nReferer: U\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
      {"", 3, "Accept: */*\r\nReferer: U\r\nAccept-Language: zh-cn"},
      {"content-type: text/plain", 1,
       "content-type: text/plain\r\nAccept: */*\r\nReferer: U\r\nAccept-Language: zh-cn"},
      // "accept:" in lower case is not the line the completion looks for.
      {"accept: a", 0, "accept: a\r\nAccept: */*\r\nReferer: U\r\nAccept-Language: zh-cn"},
      {"Referer: r\r\nAccept: a\r\nAccept-Language: en", 0,
       "Referer: r\r\nAccept: a\r\nAccept-Language: en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    EXPECT_EQ(CompleteHeaderBlock(c.headers, "U", MethodOf(c.method), kInetCompletion), c.block);
  }
}

TEST(RequestHeaderBlock, CookieLineFollowsNormalisation) {
  EXPECT_EQ(FinishHeaderBlock("x-a: 1", "Cookie: a=1"), "X-A: 1\r\nCookie: a=1");
  EXPECT_EQ(FinishHeaderBlock("x-a: 1", "a=1"), "X-A: 1\r\nCookie: a=1");
  EXPECT_EQ(FinishHeaderBlock("", "a=1"), "\r\nCookie: a=1");
  EXPECT_EQ(FinishHeaderBlock("x-a: 1", ""), "X-A: 1");
  EXPECT_EQ(FinishHeaderBlock("", ""), "");
}

}  // namespace
}  // namespace quillane
