// The second request engine's request building: header completion, the lines set one by one,
// the time-out rule and how an address is read. No network here.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http/HeaderCookies.h"
#include "http/detail/ComRequestHeaders.h"
#include "http/detail/ComTimeouts.h"
#include "http/detail/ComUrl.h"
#include "http/detail/RequestHeaderBlock.h"

namespace quillane {
namespace {

using Settings = std::vector<std::pair<Text, Text>>;

const std::string kAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

TEST(CompleteHeaderBlock, TheSecondEngineCompletesEveryLineAfterCrLfWithTheAgent) {
  struct Case {
    std::string name, block;
    int method;
    std::string expected;
  };
  const std::string url = "https://Host/A?x=1";
  const std::vector<Case> cases = {
      {"empty block: every default line, each after CR LF", "", 0,
       "\r\nAccept: */*\r\nReferer: https://Host/A?x=1\r\nAccept-Language: zh-cn\r\n" + kAgentLine},
      {"POST adds the form type last", "", 1,
       "\r\nAccept: */*\r\nReferer: https://Host/A?x=1\r\nAccept-Language: zh-cn\r\n" + kAgentLine +
           "\r\nContent-Type: application/x-www-form-urlencoded"},
      {"PUT gets no type", "", 3,
       "\r\nAccept: */*\r\nReferer: https://Host/A?x=1\r\nAccept-Language: zh-cn\r\n" + kAgentLine},
      {"lower-case names do not count", "accept: text/html\r\ncontent-type: a/b", 1,
       "accept: text/html\r\ncontent-type: a/b\r\nAccept: */*\r\nReferer: https://Host/A?x=1"
       "\r\nAccept-Language: zh-cn\r\n" +
           kAgentLine + "\r\nContent-Type: application/x-www-form-urlencoded"},
      {"present lines are kept, found anywhere",
       "X: Accept: 1\r\nReferer: r\r\nAccept-Language: en\r\nUser-Agent: me", 0,
       "X: Accept: 1\r\nReferer: r\r\nAccept-Language: en\r\nUser-Agent: me"},
      {"Accept-Language: does not satisfy Accept:", "Accept-Language: en", 0,
       "Accept-Language: en\r\nAccept: */*\r\nReferer: https://Host/A?x=1\r\n" + kAgentLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CompleteHeaderBlock(c.block, url, MethodOf(c.method), kComCompletion), c.expected);
  }
}

TEST(CompleteHeaderBlock, TheSecondEnginesNormalisedDefaultBlockIsTheFourLines) {
  EXPECT_EQ(NormalizeHeaders(CompleteHeaderBlock("", "https://h/", Method::Get, kComCompletion)),
            "Accept: */*\r\nReferer: https://h/\r\nAccept-Language: zh-cn\r\n" + kAgentLine);
}

TEST(HeaderSettings, OneSettingPerLineOrTheWholeBlockAsOne) {
  struct Case {
    std::string name, block;
    Settings expected;
  };
  const std::vector<Case> cases = {
      {"empty block: one empty setting", "", {{"", ""}}},
      {"one line without CR LF", "A: 1", {{"A", "1"}}},
      {"a line without colon is one empty setting", "junk", {{"", ""}}},
      {"lines in order, empty pieces skipped",
       "A: 1\r\n\r\nB: x: y\r\n",
       {{"A", "1"}, {"B", "x: y"}}},
      {"repeated names stay", "Accept: a\r\nAccept: */*", {{"Accept", "a"}, {"Accept", "*/*"}}},
      {"empty value", "Foo: ", {{"Foo", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HeaderSettings(c.block), c.expected);
  }
}

TEST(RequestHeaderStore, RefusedSettingsChangeNothing) {
  struct Case {
    std::string name, header, value;
  };
  const std::vector<Case> cases = {
      {"empty name", "", ""},
      {"empty name with a value", "", "v"},
      {"CR LF in the value", "X", "a\r\nInjected: 1"},
      {"lone LF in the value", "X", "a\nb"},
      {"control byte in the name", "X\x01", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestHeaderStore store;
    ASSERT_TRUE(store.Set("Keep", "1"));
    EXPECT_FALSE(store.Set(c.header, c.value));
    EXPECT_EQ(store.Block(), "Keep: 1");
  }
}

TEST(RequestHeaderStore, SetsOneByOne) {
  struct Case {
    std::string name;
    Settings settings;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"nothing set", {}, ""},
      {"order kept", {{"A", "1"}, {"B", "2"}}, "A: 1\r\nB: 2"},
      {"a later value of a name replaces the earlier and moves to the end",
       {{"Accept", "text/html"}, {"B", "2"}, {"accept", "*/*"}},
       "B: 2\r\naccept: */*"},
      {"an empty value for a new name is kept", {{"Cookie", ""}}, "Cookie: "},
      {"an empty value clears a header that is set", {{"A", "1"}, {"B", "2"}, {"a", ""}}, "B: 2"},
      {"tab is allowed in a value", {{"A", "x\ty"}}, "A: x\ty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestHeaderStore store;
    for (const auto& [name, value] : c.settings)
      EXPECT_TRUE(store.Set(name, value));
    EXPECT_EQ(store.Block(), c.expected);
  }
}

TEST(RequestHeaderStore, FindAndRemoveIgnoreCase) {
  RequestHeaderStore store;
  store.Set("Cookie", "a=1");
  store.Set("X", "2");
  ASSERT_NE(store.Find("cookie"), nullptr);
  EXPECT_EQ(*store.Find("COOKIE"), "a=1");
  EXPECT_EQ(store.Find("Y"), nullptr);
  store.Remove("cOOKIE");
  EXPECT_EQ(store.Find("Cookie"), nullptr);
  EXPECT_EQ(store.Block(), "X: 2");
}

TEST(ComTimeoutsFor, SecondsForEachPhaseAndTheirDefaults) {
  using std::chrono::milliseconds;
  struct Case {
    int seconds;
    milliseconds connect, transfer;
  };
  const std::vector<Case> cases = {
      {-1, milliseconds(60'000), milliseconds(30'000)},
      {0, milliseconds(15'000), milliseconds(15'000)},
      {-2, milliseconds(15'000), milliseconds(15'000)},
      {INT_MIN, milliseconds(15'000), milliseconds(15'000)},
      {1, milliseconds(1'000), milliseconds(1'000)},
      {3, milliseconds(3'000), milliseconds(3'000)},
      {INT_MAX, milliseconds(INT_MAX * 1000LL), milliseconds(INT_MAX * 1000LL)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const ComTimeouts t = ComTimeoutsFor(c.seconds);
    EXPECT_EQ(t.connect, c.connect);
    EXPECT_EQ(t.transfer, c.transfer);
  }
}

TEST(ParseComAddress, RejectedAddresses) {
  const std::vector<std::string> cases = {
      "",
      "hosta/a",
      "ftp://host/x",
      "https://",
      "https://host:0/",
      "https://host:65536/",
      "https://host:x/",
      std::string("https://host/a\0b", 16),
      "https://ho st/",
      "https://host/a\r\nX-Injected: 1",
      "https://host/a\nb",
      "https://host/a\tb",
      "https://host/a\x7F",
  };
  for (const std::string& url : cases) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(ParseComAddress(url).has_value());
  }
}

TEST(ParseComAddress, StandardReading) {
  struct Case {
    std::string url;
    bool secure;
    std::string host;
    int port;
    std::string target;
  };
  const std::vector<Case> cases = {
      {"https://HostA:81/A/b?x=1", true, "hosta", 81, "/A/b?x=1"},
      {"https://hosta", true, "hosta", 443, "/"},
      {"HTTP://hosta/p", false, "hosta", 80, "/p"},
      {"https://hosta?x=1", true, "hosta", 443, "/?x=1"},
      {"https://hosta/a#frag", true, "hosta", 443, "/a"},
      {"https://127.0.0.1:8443/a b?q=1 2", true, "127.0.0.1", 8443, "/a%20b?q=1%202"},
      {"https://h/cache.php?m=LiveList&do=getLiveListByPage&gameId=1&tagAll=0&page=2", true, "h",
       443, "/cache.php?m=LiveList&do=getLiveListByPage&gameId=1&tagAll=0&page=2"},
      {"https://h/%41", true, "h", 443, "/%41"},
      {"https://h/\xD6\xB1?n=\xB2\xA5", true, "h", 443, "/%D6%B1?n=%B2%A5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::optional<ComAddress> address = ParseComAddress(c.url);
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->secure, c.secure);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->target, c.target);
  }
}

}  // namespace
}  // namespace quillane
