// The room lookup through the local HTTPS site: the address sent, the broadcast state check and
// the rows of stream addresses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerConfig.h"
#include "SiteContent.h"
#include "room/RoomStreamResolver.h"
#include "support/LocalSite.h"
#include "support/RecordingWindow.h"
#include "support/ServedPages.h"
#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane {
namespace {

using support::LocalSite;
using support::RefusingOrigin;
using support::ServePage;

using Rows = std::vector<RecordingWindow::Row>;

// Drives the ResolveRoom that writes into a ProgramState and a RecordingWindow. Rows go to
// window.sourceRows, user messages to window.messages, and the last text read to state.pageText.
// The fixture points state.siteOrigin at the local HTTPS site and seeds one old row, so each case
// shows whether a lookup clears, replaces or leaves the rows. A live page replaces the rows. A
// replay or offline state adds one message and keeps the rows. Fetch or input trouble clears the
// rows and shows no message.
class ResolveRoomTest : public support::LocalSiteTest {
 protected:
  // The base SetUp runs first so that the local site is up before its origin is read.
  void SetUp() override {
    LocalSiteTest::SetUp();
    state.siteOrigin = LocalSite().Origin();
    // Rows of an earlier lookup, to see whether a lookup leaves or replaces them.
    window.sourceRows = {{"old", "http://old.example.com/x.flv"}};
  }

  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : LocalSite().Requests())
      targets.push_back(request.target);
    return targets;
  }

  // Carries the site origin into each lookup and the page text out of it.
  ProgramState state;
  RecordingWindow window;
};

// A live room page whose player configuration is `config`.
std::string PageWithConfig(const std::string& config) {
  return "<html><head><meta charset=\"utf-8\"></head><body>\n"
         "<script>window.roomInfo = {\"state\":\"ON\"};</script>\n"
         "<script>\nvar hyPlayerConfig = " +
         config + ";\n</script></body></html>\n";
}

// A refused fetch empties both the rows and the page text left by an earlier lookup, and shows the
// user nothing.
TEST_F(ResolveRoomTest, UnreachableSiteClearsTheRowsWithoutAMessage) {
  state.siteOrigin = RefusingOrigin();
  state.pageText = "previous";
  ResolveRoom(state, window, "100100");
  EXPECT_TRUE(window.messages.empty());
  EXPECT_TRUE(window.sourceRows.empty());
  EXPECT_EQ(state.pageText, "");
}

// The room text is refused before any request is made, and the seeded row is cleared, again with
// no message.
TEST_F(ResolveRoomTest, AControlCharacterInTheRoomTextSendsNothing) {
  for (const std::string room : {"1\r\nX-Injected: yes", "12\n", "\x7F"}) {
    SCOPED_TRACE(room);
    ResolveRoom(state, window, room);
    EXPECT_TRUE(LocalSite().Requests().empty());
    EXPECT_TRUE(window.messages.empty());
    EXPECT_TRUE(window.sourceRows.empty());
  }
}

// An empty room text goes out as /lpl. Spaces are kept, and percent escapes and query text are not
// re-encoded.
TEST_F(ResolveRoomTest, TheRoomTextGoesOutAsItStands) {
  ResolveRoom(state, window, "");
  ResolveRoom(state, window, " 123 ");
  ResolveRoom(state, window, "abc%20d?x=1");
  EXPECT_EQ(Targets(), (std::vector<std::string>{"/lpl", "/ 123 ", "/abc%20d?x=1"}));
}

TEST_F(ResolveRoomTest, ALiveRoomListsOneRowPerQuality) {
  ResolveRoom(state, window, "100100");
  const demo::DemoRoom* room = demo::FindRoom("100100");
  ASSERT_NE(room, nullptr);
  const std::string al = demo::ExpectedAlAddress(*room);
  EXPECT_TRUE(window.messages.empty());
  // Names are in code page 936. The first row has the bare AL address, and the others add &ratio=
  // and their bit rate.
  EXPECT_EQ(window.sourceRows, (Rows{{Cp936("蓝光4M"), al},
                                     {Cp936("超清"), al + "&ratio=2000"},
                                     {Cp936("流畅"), al + "&ratio=500"}}));
  // The page text ends as the decoded configuration.
  EXPECT_EQ(state.pageText.substr(0, 1), "{");
  // The decoded configuration already holds quality names converted to code page 936.
  EXPECT_NE(state.pageText.find(Cp936("超清")), std::string::npos);
}

TEST_F(ResolveRoomTest, TheDemoSitesEdgeCaseRooms) {
  struct Case {
    std::string room;
    Rows expected;
  };
  const std::vector<Case> cases = {
      {"510510", {}},  // CR LF lines: the configuration decodes to nothing usable
      {"520520", {}},  // cut at a ";" inside a string: it no longer parses
      {"530530",
       {{Cp936("蓝光4M"), ""}, {Cp936("超清"), "&ratio=2000"}, {Cp936("流畅"), "&ratio=500"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    // The old row is reseeded before each room, which shows that even an empty result replaces it.
    window.sourceRows = {{"old", "x"}};
    ResolveRoom(state, window, c.room);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.sourceRows, c.expected);
  }
}

// Replay and offline each add one message and stop before the rows are touched.
TEST_F(ResolveRoomTest, BroadcastStatesThatStopTheLookup) {
  struct Case {
    std::string room;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"200200", "房间当前处于重播状态，不能解析流数据"},
      {"300300", "房间当前未开播"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    window.messages.clear();
    ResolveRoom(state, window, c.room);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0], Cp936(c.message));
    // The loop clears the messages but not the rows, so the row seeded in SetUp is still the one
    // expected here.
    EXPECT_EQ(window.sourceRows, (Rows{{"old", "http://old.example.com/x.flv"}}));
    // The whole page stays, converted to code page 936.
    EXPECT_EQ(state.pageText, Utf8ToGbk(demo::RoomPage(c.room)));
  }
}

TEST_F(ResolveRoomTest, MessagesArePinnedBytes) {
  ResolveRoom(state, window, "300300");
  ASSERT_EQ(window.messages.size(), 1u);
  // The room 300300 message is checked against literal bytes rather than a Cp936 conversion, so a
  // change in that conversion cannot change what is expected.
  EXPECT_EQ(window.messages[0], "\xB7\xBF\xBC\xE4\xB5\xB1\xC7\xB0\xCE\xB4\xBF\xAA\xB2\xA5");
}

// Only the first state marker counts, and it is matched with case. A stop adds one message and
// keeps the rows; any other page replaces them.
TEST_F(ResolveRoomTest, OnlyTheFirstExactStateDecides) {
  const std::string config =
      R"({"stream":{"vMultiStreamInfo":[{"sDisplayName":"a","iBitRate":0}]}})";
  struct Case {
    std::string name, stateScript;
    bool stopped;
  };
  const std::vector<Case> cases = {
      {"lower case replay", R"({"state":"replay"})", false},
      {"on", R"({"state":"ON"})", false},
      {"first of two markers", R"({"state":"ON"} {"state":"OFF"})", false},
      {"first of two markers stops", R"({"state":"OFF"} {"state":"ON"})", true},
      {"no marker", R"({"roomId":"1"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServePage("/r", "<script>" + c.stateScript +
                        "</script>\n<script>var hyPlayerConfig = " + config + ";</script>");
    window.messages.clear();
    window.sourceRows = {{"old", "x"}};
    ResolveRoom(state, window, "r");
    EXPECT_EQ(window.messages.size(), c.stopped ? 1u : 0u);
    EXPECT_EQ(window.sourceRows, (c.stopped ? Rows{{"old", "x"}} : Rows{{"a", ""}}));
  }
}

TEST_F(ResolveRoomTest, FetchPageTextStopsAtTheFirstZeroByte) {
  LocalSite().Route("", "/zero", [](const demo::DemoRequest&) {
    // The 12-byte body has a zero byte after before, and the text handed back stops there.
    return demo::HtmlResponse(200, std::string("before\0after", 12));
  });
  EXPECT_EQ(FetchPageText(LocalSite().Origin() + "/zero"), "before");
  // The result here is only a string, so a refused fetch reads as empty text.
  EXPECT_EQ(FetchPageText(RefusingOrigin() + "/zero"), "");
}

TEST_F(ResolveRoomTest, ConfigurationCases) {
  const std::string al = R"({"sCdnType":"AL","sFlvUrl":"http:\/\/al.example.com\/src",)"
                         R"("sStreamName":"s1","sFlvUrlSuffix":"flv","sFlvAntiCode":"k=1%26v=2"})";
  const std::string alLater = R"({"sCdnType":"AL","sFlvUrl":"http://b.example.com",)"
                              R"("sStreamName":"s2","sFlvUrlSuffix":"flv","sFlvAntiCode":"t=9"})";
  const std::string tx = R"({"sCdnType":"TX","sFlvUrl":"http://tx.example.com",)"
                         R"("sStreamName":"tx","sFlvUrlSuffix":"flv","sFlvAntiCode":"x=0"})";
  const std::string lowerAl = R"({"sCdnType":"al","sFlvUrl":"http://l.example.com",)"
                              R"("sStreamName":"l","sFlvUrlSuffix":"flv","sFlvAntiCode":""})";
  auto config = [](const std::string& entries, const std::string& variants) {
    return "{\"stream\":{\"data\":[{\"gameStreamInfoList\":[" + entries +
           "]}],\"vMultiStreamInfo\":[" + variants + "]}}";
  };
  const std::string oneVariant = R"({"sDisplayName":"\u84dd\u5149","iBitRate":0})";
  const std::string alAddress = "http://al.example.com/src/s1.flv?k=1&v=2";
  struct Case {
    std::string name, config;
    Rows expected;
  };
  // Only an exact AL is used, the last such entry wins, and with none the base address is empty. A
  // bit rate of -5, 0 or 0.9, or none at all, adds no &ratio=, and other values are added as
  // written. A ";" inside a string ends the configuration early.
  const std::vector<Case> cases = {
      {"only the second entry is AL",
       config(tx + "," + al + "," + tx, oneVariant),
       {{Cp936("蓝光"), alAddress}}},
      {"the later AL entry wins",
       config(al + "," + alLater, oneVariant),
       {{Cp936("蓝光"), "http://b.example.com/s2.flv?t=9"}}},
      {"lower-case al does not match", config(lowerAl, oneVariant), {{Cp936("蓝光"), ""}}},
      {"no AL entry still gives rows",
       config(tx, R"({"sDisplayName":"a","iBitRate":0},{"sDisplayName":"b","iBitRate":2000})"),
       {{"a", ""}, {"b", "&ratio=2000"}}},
      {"bit rates",
       config(al, R"({"sDisplayName":"n","iBitRate":-5},{"sDisplayName":"m"},)"
                  R"({"sDisplayName":"f","iBitRate":500},{"sDisplayName":"h","iBitRate":1500.5},)"
                  R"({"sDisplayName":"s","iBitRate":"800"},{"sDisplayName":"z","iBitRate":0.9})"),
       {{"n", alAddress},
        {"m", alAddress},
        {"f", alAddress + "&ratio=500"},
        {"h", alAddress + "&ratio=1500.5"},
        {"s", alAddress + "&ratio=800"},
        {"z", alAddress}}},
      {"an escaped quote in a name leaves its backslash",
       config(al, R"({"sDisplayName":"a\\\"b","iBitRate":0})"),
       {{"a\\b", alAddress}}},
      {"a name that is not a string", config(al, R"({"sDisplayName":7})"), {{"7", alAddress}}},
      {"no variants", "{\"stream\":{\"data\":[{\"gameStreamInfoList\":[" + al + "]}]}}", {}},
      {"a semicolon inside a string cuts the configuration",
       config(al, R"({"sDisplayName":"a;b","iBitRate":0})"),
       {}},
      {"not JSON at all", "nothing here", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServePage("/cfg", PageWithConfig(c.config));
    // The old row is reseeded so that a case giving no rows shows it cleared rather than left
    // over.
    window.sourceRows = {{"old", "x"}};
    ResolveRoom(state, window, "cfg");
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.sourceRows, c.expected);
  }
}

TEST_F(ResolveRoomTest, LineFeedsGoCarriageReturnsStay) {
  // LF-only lines: the line feeds are removed and the configuration parses.
  ServePage("/lf", PageWithConfig("{\n\"stream\":\n{\"vMultiStreamInfo\":[{\"sDisplayName\":"
                                  "\"a\",\"iBitRate\":1}]}\n}\n"));
  ResolveRoom(state, window, "lf");
  EXPECT_EQ(window.sourceRows, (Rows{{"a", "&ratio=1"}}));
  // CR LF lines: the carriage returns stay, the decoded text is no literal, nothing parses.
  ServePage("/crlf", PageWithConfig("{\r\n\"stream\":\r\n{\"vMultiStreamInfo\":[{\"sDisplayName\":"
                                    "\"a\",\"iBitRate\":1}]}\r\n}\r\n"));
  ResolveRoom(state, window, "crlf");
  // The carriage returns keep the configuration from parsing, and the rows are cleared rather than
  // left.
  EXPECT_TRUE(window.sourceRows.empty());
}

// The three rows from room 100100 give way to the single row of the next page, so no row of the
// earlier lookup survives.
TEST_F(ResolveRoomTest, ASecondLookupReplacesEveryRow) {
  ResolveRoom(state, window, "100100");
  ASSERT_EQ(window.sourceRows.size(), 3u);
  ServePage("/one", PageWithConfig(R"({"stream":{"vMultiStreamInfo":[{"sDisplayName":"x"}]}})"));
  ResolveRoom(state, window, "one");
  EXPECT_EQ(window.sourceRows, (Rows{{"x", ""}}));
}

}  // namespace
}  // namespace quillane
