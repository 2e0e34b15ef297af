// The room lookup through the local HTTPS site: the address sent, the broadcast state check, the
// rows of stream addresses, and what the result says when something went wrong.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerConfig.h"
#include "SiteContent.h"
#include "http/FetchPageText.h"
#include "room/RoomStreamResolver.h"
#include "support/LocalSite.h"
#include "support/ServedPages.h"
#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane {
namespace {

using support::LocalSite;
using support::RefusingOrigin;
using support::ServePage;

using Rows = std::vector<StreamRow>;

// Drives ResolveRoom against a local HTTPS test site and checks the RoomResult it returns: the
// address requested, the broadcast outcome taken from the page's state marker, the quality rows
// built from the hyPlayerConfig script, and the failure and read-problem fields. Every lookup goes
// through Lookup with the fixture's Settings, and Targets reads back the paths the site received.
// Trouble fetching the page, such as a refused connection or an HTTP error status, goes in
// failure. A page that was fetched but holds no usable configuration sets readProblem instead.
class ResolveRoomTest : public support::LocalSiteTest {
 protected:
  // Settings() is read on each call, so a change made earlier in a test, such as a refusing
  // origin, applies to every later lookup.
  RoomResult Lookup(const Text& room) { return ResolveRoom(Settings(), room); }

  // Lists the request paths the local site recorded, in arrival order, so a test sees exactly what
  // each lookup sent.
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : LocalSite().Requests())
      targets.push_back(request.target);
    return targets;
  }
};

// A live room page whose player configuration is `config`.
std::string PageWithConfig(const std::string& config) {
  // The state script comes first and says ON, so the state check lets the lookup go on. The
  // configuration follows "var hyPlayerConfig = " and ends at the ";" that closes the statement.
  return "<html><head><meta charset=\"utf-8\"></head><body>\n"
         "<script>window.roomInfo = {\"state\":\"ON\"};</script>\n"
         "<script>\nvar hyPlayerConfig = " +
         config + ";\n</script></body></html>\n";
}

TEST_F(ResolveRoomTest, UnreachableSiteGivesNoRowsAndSaysWhy) {
  Settings().origin = RefusingOrigin();
  const RoomResult result = Lookup("100100");
  // No page was read, so no broadcast state stopped the lookup, and the outcome stays Streams even
  // though the lookup failed.
  EXPECT_EQ(result.outcome, BroadcastOutcome::Streams);
  EXPECT_TRUE(result.rows.empty());
  // The address is the origin, a slash and the room text, and it is kept even when the request is
  // refused.
  EXPECT_EQ(result.address, RefusingOrigin() + "/100100");
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_EQ(result.failure->kind, FailureKind::Refused);
  EXPECT_FALSE(result.failure->reason.empty());
}

TEST_F(ResolveRoomTest, AControlCharacterInTheRoomTextSendsNothing) {
  // Carriage return, line feed and DEL (0x7F) are each refused before any request is made.
  for (const std::string room : {"1\r\nX-Injected: yes", "12\n", "\x7F"}) {
    SCOPED_TRACE(room);
    const RoomResult result = Lookup(room);
    EXPECT_TRUE(LocalSite().Requests().empty());
    EXPECT_EQ(result.outcome, BroadcastOutcome::Streams);
    EXPECT_TRUE(result.rows.empty());
    ASSERT_TRUE(result.failure.has_value());
    EXPECT_EQ(result.failure->kind, FailureKind::BadInput);
  }
}

TEST_F(ResolveRoomTest, TheRoomTextGoesOutAsItStands) {
  // An empty room text goes out as /lpl. Spaces are not trimmed, and percent escapes and query
  // text are not re-encoded.
  Lookup("");
  Lookup(" 123 ");
  const RoomResult last = Lookup("abc%20d?x=1");
  EXPECT_EQ(Targets(), (std::vector<std::string>{"/lpl", "/ 123 ", "/abc%20d?x=1"}));
  EXPECT_EQ(last.address, Settings().origin + "/abc%20d?x=1");
}

TEST_F(ResolveRoomTest, ALiveRoomListsOneRowPerQuality) {
  const RoomResult result = Lookup("100100");
  const demo::DemoRoom* room = demo::FindRoom("100100");
  ASSERT_NE(room, nullptr);
  const std::string al = demo::ExpectedAlAddress(*room, Settings().origin);
  EXPECT_EQ(result.outcome, BroadcastOutcome::Streams);
  EXPECT_EQ(result.failure, std::nullopt);
  EXPECT_EQ(result.readProblem, RoomReadProblem::None);
  // There is one row per variant, in page order, with names in code page 936. The first row has
  // the bare AL address, and each other row adds &ratio= and its bit rate.
  EXPECT_EQ(result.rows, (Rows{{Cp936("蓝光4M"), al},
                               {Cp936("超清"), al + "&ratio=2000"},
                               {Cp936("流畅"), al + "&ratio=500"}}));
}

// A page that was fetched but not read gives no failure. readProblem tells a missing or empty
// configuration apart from one that does not parse, and a parsed configuration without variants is
// no problem at all, only no rows.
TEST_F(ResolveRoomTest, PagesThatCannotBeRead) {
  struct Case {
    std::string name, page;
    RoomReadProblem problem;
  };
  const std::vector<Case> cases = {
      {"no configuration", "<html><body>maintenance</body></html>",
       RoomReadProblem::NoPlayerConfig},
      {"an empty configuration", PageWithConfig(""), RoomReadProblem::NoPlayerConfig},
      {"a configuration that does not parse", PageWithConfig("{\"stream\": [}"),
       RoomReadProblem::ConfigDoesNotParse},
      {"a configuration without variants", PageWithConfig("{\"stream\":{}}"),
       RoomReadProblem::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServePage("/r", c.page);
    const RoomResult result = Lookup("r");
    EXPECT_EQ(result.failure, std::nullopt);
    EXPECT_EQ(result.readProblem, c.problem);
    EXPECT_TRUE(result.rows.empty());
  }
}

// A 404 is recorded as an HttpStatus failure, but the body is still parsed. With no
// gameStreamInfoList, the row has its name and an empty address.
TEST_F(ResolveRoomTest, AnErrorPageIsReadLikeAnyOtherAndSaysItsStatus) {
  LocalSite().Route("", "/gone", [](const demo::DemoRequest&) {
    return demo::HtmlResponse(404,
                              "<script>var hyPlayerConfig = "
                              "{\"stream\":{\"vMultiStreamInfo\":[{\"sDisplayName\":\"x\"}]}};"
                              "</script>");
  });
  const RoomResult result = Lookup("gone");
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_EQ(result.failure->kind, FailureKind::HttpStatus);
  EXPECT_EQ(result.failure->reason, "HTTP 404");
  EXPECT_EQ(result.rows, (Rows{{"x", ""}}));
}

TEST_F(ResolveRoomTest, TheDemoSitesEdgeCaseRooms) {
  struct Case {
    std::string room;
    Rows expected;
  };
  // Room 530530 gives rows that hold only the &ratio= suffix, so its base address is empty.
  const std::vector<Case> cases = {
      {"510510", {}},  // CR LF lines: the configuration decodes to nothing usable
      {"520520", {}},  // cut at a ";" inside a string: it no longer parses
      {"530530",
       {{Cp936("蓝光4M"), ""}, {Cp936("超清"), "&ratio=2000"}, {Cp936("流畅"), "&ratio=500"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    const RoomResult result = Lookup(c.room);
    EXPECT_EQ(result.outcome, BroadcastOutcome::Streams);
    EXPECT_EQ(result.rows, c.expected);
  }
}

// Replay and offline end the lookup with no rows, yet neither counts as a failure or a read
// problem.
TEST_F(ResolveRoomTest, BroadcastStatesThatStopTheLookup) {
  struct Case {
    std::string room;
    BroadcastOutcome outcome;
  };
  const std::vector<Case> cases = {
      {"200200", BroadcastOutcome::Replaying},
      {"300300", BroadcastOutcome::Offline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    const RoomResult result = Lookup(c.room);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_TRUE(result.rows.empty());
    EXPECT_EQ(result.readProblem, RoomReadProblem::None);
    EXPECT_EQ(result.failure, std::nullopt);
  }
}

// Only the first state marker on the page is read, and its value is matched with case. Lower-case
// replay and ON let the lookup go on, OFF ends it as Offline, and a page without a marker is read
// as live.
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
    const RoomResult result = Lookup("r");
    EXPECT_EQ(result.outcome, c.stopped ? BroadcastOutcome::Offline : BroadcastOutcome::Streams);
    EXPECT_EQ(result.rows, (c.stopped ? Rows{} : Rows{{"a", ""}}));
  }
}

TEST_F(ResolveRoomTest, FetchPageTextStopsAtTheFirstZeroByte) {
  LocalSite().Route("", "/zero", [](const demo::DemoRequest&) {
    // The body is 12 bytes with a zero byte after before. The text handed back stops there, and
    // the fetch still counts as a success.
    return demo::HtmlResponse(200, std::string("before\0after", 12));
  });
  const FetchedPage page = FetchPageText(LocalSite().Origin() + "/zero", Settings());
  EXPECT_EQ(page.text, "before");
  EXPECT_EQ(page.failure, std::nullopt);
  const FetchedPage refused = FetchPageText(RefusingOrigin() + "/zero", Settings());
  EXPECT_EQ(refused.text, "");
  ASSERT_TRUE(refused.failure.has_value());
  EXPECT_EQ(refused.failure->kind, FailureKind::Refused);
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
  // Builds a configuration with the entries in stream.data[0].gameStreamInfoList and the quality
  // variants in stream.vMultiStreamInfo.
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
  // Only an sCdnType of exactly AL is used, and the last one wins; with none, the base address is
  // empty. A bit rate of -5, 0 or 0.9, or none at all, adds no &ratio=, while 500, 1500.5 and the
  // string "800" are added as written. The JSON name a\\\"b becomes a\b, a number name becomes its
  // text, no variants give no rows, and a ";" inside a string ends the configuration early.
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
      // The euro sign is one byte (0x80) of code page 936: it never swallows the quote after it.
      {"a single-quoted nick ending in the euro sign",
       R"({nick:'\u8fce\u20ac',"stream":{"data":[{"gameStreamInfoList":[)" + al +
           R"(]}],"vMultiStreamInfo":[)" + oneVariant + "]}}",
       {{Cp936("蓝光"), alAddress}}},
      {"quality names with the euro sign",
       config(al, R"({"sDisplayName":"\u70ed\u20ac\u6237","iBitRate":0},)"
                  R"({"sDisplayName":"\u70ed\u20ac","iBitRate":0},)"
                  R"({"sDisplayName":"热€户","iBitRate":0})"),
       {{Cp936("热€户"), alAddress}, {Cp936("热€"), alAddress}, {Cp936("热€户"), alAddress}}},
  };
  // Each case is served at /cfg, which replaces the previous case's page before the lookup.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServePage("/cfg", PageWithConfig(c.config));
    const RoomResult result = Lookup("cfg");
    EXPECT_EQ(result.outcome, BroadcastOutcome::Streams);
    EXPECT_EQ(result.rows, c.expected);
  }
}

TEST_F(ResolveRoomTest, LineFeedsGoCarriageReturnsStay) {
  // LF-only lines: the line feeds are removed and the configuration parses.
  ServePage("/lf", PageWithConfig("{\n\"stream\":\n{\"vMultiStreamInfo\":[{\"sDisplayName\":"
                                  "\"a\",\"iBitRate\":1}]}\n}\n"));
  // A bit rate of 1 is enough to add the suffix.
  EXPECT_EQ(Lookup("lf").rows, (Rows{{"a", "&ratio=1"}}));
  // CR LF lines: the carriage returns stay, the decoded text is no literal, nothing parses.
  ServePage("/crlf", PageWithConfig("{\r\n\"stream\":\r\n{\"vMultiStreamInfo\":[{\"sDisplayName\":"
                                    "\"a\",\"iBitRate\":1}]}\r\n}\r\n"));
  const RoomResult crlf = Lookup("crlf");
  EXPECT_TRUE(crlf.rows.empty());
  EXPECT_EQ(crlf.readProblem, RoomReadProblem::ConfigDoesNotParse);
}

}  // namespace
}  // namespace quillane
