// One page of a category's live rooms, through the local site's live-list interface: the address
// asked, the counters and rooms read, and what the result says when something went wrong.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "DirectoryPages.h"
#include "directory/LiveListPager.h"
#include "support/LocalSite.h"
#include "support/ServedPages.h"

namespace quillane {
namespace {

using support::LocalSite;
using support::RefusingOrigin;

using Rooms = std::vector<LiveRoom>;

// Fixture on the local site that can swap the live-list reply for a test's own body and status.
class LiveListPagerTest : public support::LocalSiteTest {
 protected:
  // Serves `body` with this status as the live list, whatever is asked for.
  void ServeLiveList(const std::string& body, int status = 200) {
    // The handler captures body and status by value and ignores the request, so every page and
    // category asked for gets the same reply.
    LocalSite().Route("", "/cache.php", [body, status](const demo::DemoRequest&) {
      demo::DemoResponse response;
      response.status = status;
      // The header claims JSON even for the HTML and empty bodies, so those cases rest on the body
      // alone.
      response.headerLines = {"Content-Type: application/json"};
      response.body = body;
      return response;
    });
  }
};

// Pages below 1 (0 and -9) are asked as page 1. 2147483648 is passed through unchanged, one past
// the 32-bit range.
TEST(LiveListAddress, Form) {
  EXPECT_EQ(LiveListAddress("https://o.example", 7, 2),
            "https://o.example/cache.php?m=LiveList&do=getLiveListByPage&gameId=7&tagAll=0&page=2");
  EXPECT_EQ(LiveListAddress("https://o", 1, 0),
            "https://o/cache.php?m=LiveList&do=getLiveListByPage&gameId=1&tagAll=0&page=1");
  EXPECT_EQ(LiveListAddress("https://o", 1, -9),
            "https://o/cache.php?m=LiveList&do=getLiveListByPage&gameId=1&tagAll=0&page=1");
  EXPECT_EQ(
      LiveListAddress("https://o", 1, 2147483648LL),
      "https://o/cache.php?m=LiveList&do=getLiveListByPage&gameId=1&tagAll=0&page=2147483648");
}

// On the demo site, category 1 has three pages, and its first page holds 20 rooms.
TEST_F(LiveListPagerTest, TheSitesPagesAndAPagePastTheLast) {
  const LiveListResult first = LoadLiveListPage(Settings(), 1, 1);
  EXPECT_EQ(first.failure, std::nullopt);
  EXPECT_EQ(first.readProblem, LiveListReadProblem::None);
  EXPECT_EQ(first.currentPage, 1);
  EXPECT_EQ(first.totalPages, 3);
  ASSERT_EQ(first.rooms.size(), 20u);
  const auto room = demo::ListedRoom("801000");
  ASSERT_TRUE(room.has_value());
  EXPECT_EQ(first.rooms[0].room, "801000");
  EXPECT_EQ(first.rooms[0].viewers, std::to_string(room->viewers));
  // The response names the last page when a page past it is asked for.
  const LiveListResult past = LoadLiveListPage(Settings(), 1, 7);
  // Asking for page 7 comes back as page 3 with 5 rooms. The address still records the 7 that was
  // asked.
  EXPECT_EQ(past.currentPage, 3);
  EXPECT_EQ(past.rooms.size(), 5u);
  EXPECT_EQ(past.address, LiveListAddress(site().Origin(), 1, 7));
}

TEST_F(LiveListPagerTest, APrettyPrintedResponseIsUnreadable) {
  // Category 98 is served pretty-printed. That is a read problem, not a failure, and it leaves the
  // counters at 0 and no rooms.
  const LiveListResult result = LoadLiveListPage(Settings(), 98, 1);
  EXPECT_EQ(result.failure, std::nullopt);
  EXPECT_EQ(result.readProblem, LiveListReadProblem::NotJson);
  EXPECT_EQ(result.currentPage, 0);
  EXPECT_EQ(result.totalPages, 0);
  EXPECT_TRUE(result.rooms.empty());
}

TEST_F(LiveListPagerTest, AnUnreachableSiteSaysWhy) {
  Settings().origin = RefusingOrigin();
  const LiveListResult result = LoadLiveListPage(Settings(), 1, 1);
  ASSERT_TRUE(result.failure.has_value());
  // A refused connection leaves the counters at 0 and the room list empty.
  EXPECT_EQ(result.failure->kind, FailureKind::Refused);
  EXPECT_EQ(result.currentPage, 0);
  EXPECT_EQ(result.totalPages, 0);
  EXPECT_TRUE(result.rooms.empty());
}

TEST_F(LiveListPagerTest, ResponsesThatDiffer) {
  constexpr auto kRead = LiveListReadProblem::None;
  constexpr auto kNotJson = LiveListReadProblem::NotJson;
  struct Case {
    std::string name, body;
    int currentPage, totalPages;
    Rooms rooms;
    LiveListReadProblem problem;
  };
  const std::vector<Case> cases = {
      {"not JSON", "<html>busy</html>", 0, 0, {}, kNotJson},
      {"empty body", "", 0, 0, {}, kNotJson},
      {"counters as strings", R"({"data":{"page":"2","totalPage":"9"}})", 2, 9, {}, kRead},
      {"fractions cut toward zero", R"({"data":{"page":2.9,"totalPage":-3.7}})", 2, -3, {}, kRead},
      {"huge numbers saturate",
       R"({"data":{"page":1e300,"totalPage":-1e300}})",
       std::numeric_limits<std::int32_t>::max(),
       std::numeric_limits<std::int32_t>::min(),
       {},
       kRead},
      {"missing fields give empty cells",
       R"({"data":{"page":1,"totalPage":1,"datas":[{"nick":"a"},{"profileRoom":123456}]}})",
       1,
       1,
       {{"a", "", "", ""}, {"", "", "", "123456"}},
       kRead},
      {"escaped texts",
       R"({"data":{"page":1,"totalPage":1,"datas":[{"nick":"\u76f4\u64ad"}]}})",
       1,
       1,
       {{"\xD6\xB1\xB2\xA5", "", "", ""}},
       kRead},
      {"an escaped quote spoils the response",
       R"({"data":{"page":4,"totalPage":4,"datas":[{"nick":"a\"b"}]}})",
       0,
       0,
       {},
       kNotJson},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the reply before the load, whatever page is asked.
    ServeLiveList(c.body);
    const LiveListResult result = LoadLiveListPage(Settings(), 1, 1);
    EXPECT_EQ(result.failure, std::nullopt);
    EXPECT_EQ(result.readProblem, c.problem);
    EXPECT_EQ(result.currentPage, c.currentPage);
    EXPECT_EQ(result.totalPages, c.totalPages);
    EXPECT_EQ(result.rooms, c.rooms);
  }
}

TEST_F(LiveListPagerTest, AnErrorResponseIsReadAndSaysItsStatus) {
  // A 503 body is still parsed: totalPages reads 1 even though the result carries an HttpStatus
  // failure with reason "HTTP 503".
  ServeLiveList(R"({"data":{"page":1,"totalPage":1}})", 503);
  const LiveListResult result = LoadLiveListPage(Settings(), 1, 1);
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_EQ(result.failure->kind, FailureKind::HttpStatus);
  EXPECT_EQ(result.failure->reason, "HTTP 503");
  EXPECT_EQ(result.totalPages, 1);
}

}  // namespace
}  // namespace quillane
