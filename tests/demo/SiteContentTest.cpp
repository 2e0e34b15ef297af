// The pages the site serves: each room page carries its state where the program looks for it.

#include <gtest/gtest.h>

#include "SiteContent.h"

namespace quillane {
namespace {

// The origin the pages are made for; the stream addresses of live rooms point at it.
constexpr std::string_view kOrigin = "https://127.0.0.1:8443";

// Matching resumes one character past each hit, so overlapping occurrences count: "aa" in "aaa"
// gives 2.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The path contains markup and quotes. The 404 page must show them as entities (&lt;, &gt;,
// &quot;) and must not contain the raw script tag.
TEST(SiteContent, TextFromTheRequestNeverBecomesMarkup) {
  const demo::DemoResponse page = demo::PageForPath("/<script>alert(\"x\")</script>", kOrigin);
  EXPECT_EQ(page.status, 404);
  EXPECT_EQ(page.body.find("<script>alert"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;script&gt;alert(&quot;x&quot;)"), std::string::npos);
}

TEST(SiteContent, EveryRoomPageCarriesItsStateOnce) {
  // Room 400400 has no state, so its page must not contain the key "state" at all. The other rooms
  // each carry their own value.
  const std::pair<const char*, const char*> cases[] = {{"lpl", "ON"},
                                                       {"100100", "ON"},
                                                       {"200200", "REPLAY"},
                                                       {"300300", "OFF"},
                                                       {"400400", nullptr}};
  for (const auto& [number, state] : cases) {
    SCOPED_TRACE(number);
    const demo::DemoResponse page = demo::PageForPath(std::string("/") + number, kOrigin);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, demo::RoomPage(number, kOrigin));
    if (state == nullptr) {
      EXPECT_EQ(Count(page.body, "\"state\""), 0u);
    } else {
      // The first count requires exactly one state field. The second requires that this field
      // holds the expected value.
      EXPECT_EQ(Count(page.body, "\"state\":\""), 1u);
      EXPECT_EQ(Count(page.body, std::string("\"state\":\"") + state + "\""), 1u);
    }
    EXPECT_NE(page.body.find("<meta charset=\"utf-8\">"), std::string::npos);
  }
}

TEST(SiteContent, UnknownRoomsAndPathsAreNotFound) {
  // A path with spaces, an unknown number, a nested path and a trailing slash must each give 404
  // with no state. Only the bare root is served.
  for (const char* path : {"/ 123 ", "/999", "/a/b", "/lpl/"}) {
    SCOPED_TRACE(path);
    const demo::DemoResponse page = demo::PageForPath(path, kOrigin);
    EXPECT_EQ(page.status, 404);
    EXPECT_EQ(page.body.find("\"state\""), std::string::npos);
  }
  EXPECT_EQ(demo::PageForPath("/", kOrigin).status, 200);
}

TEST(SiteContent, TheBenchmarkPageIsAMebibyteAroundOneLiveRoomsPlayer) {
  const std::string origin = "https://127.0.0.1:1234";
  const demo::DemoResponse response = demo::PageForPath("/bench-1mib", origin);
  EXPECT_EQ(response.status, 200);
  // The body must be at least 1048576 bytes and less than 1048576 + 4096 bytes.
  EXPECT_GE(response.body.size(), std::size_t{1} << 20);
  EXPECT_LT(response.body.size(), (std::size_t{1} << 20) + 4096);
  const std::string room = demo::RoomPage(*demo::FindRoom("100100"), origin);
  // Everything in room 100100's page from the "<script data-fixed" marker onward must end the
  // benchmark page byte for byte.
  const std::size_t player = room.find("<script data-fixed");
  ASSERT_NE(player, std::string::npos);
  EXPECT_TRUE(response.body.ends_with(room.substr(player))) << "the room's player, unchanged";
}

TEST(SiteContent, FrontPageLinksEveryRoom) {
  const std::string home = demo::HomePage();
  // Each room from DemoRooms must appear on the front page as a link of the form href="/number".
  for (const demo::DemoRoom& room : demo::DemoRooms()) {
    SCOPED_TRACE(room.number);
    EXPECT_NE(home.find("href=\"/" + room.number + "\""), std::string::npos);
  }
}

}  // namespace
}  // namespace quillane
