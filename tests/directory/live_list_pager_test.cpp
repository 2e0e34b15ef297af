// The paged live list of a category, through the local site's live-list interface.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "DirectoryPages.h"
#include "directory/CategoryLoader.h"
#include "directory/LiveListPager.h"
#include "support/LocalSite.h"
#include "support/RecordingWindow.h"
#include "support/ServedPages.h"
#include "text/Literals.h"

namespace quillane {
namespace {

using support::LocalSite;
using support::RefusingOrigin;
using support::ServePage;

// Expected message texts, compared with window.messages after Cp936 conversion.
const char kNoMore[] = "人家就这么多数据啦~没有再多了 ∑(っ°Д°;)っ";
const char kNoCategory[] = "请先获取分类或选择分类再试一下 ∑(っ°Д°;)っ";
const char kFirstPage[] = "没有再前面的数据啦 ∑(っ°Д°;)っ";

class LiveListPagerTest : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    // Every fetch in these tests goes to the local site's origin, so its requests can be read back
    // through LocalSite().
    state.siteOrigin = LocalSite().Origin();
  }

  // Loads the categories and picks the one at `position`.
  void Choose(int position) {
    LoadCategories(state, window);
    window.selectedComboPosition = position;
    // Requests are cleared after LoadCategories, so LiveListQueries sees only the fetches made by
    // SelectCategory and by later calls.
    LocalSite().ClearRequests();
    SelectCategory(state, window);
  }

  std::vector<std::string> LiveListQueries() const {
    std::vector<std::string> queries;
    for (const auto& request : LocalSite().Requests()) {
      // Only requests to /cache.php are kept, in the order they were made; requests to any other
      // path are skipped.
      if (request.Path() == "/cache.php") queries.push_back(request.Query());
    }
    return queries;
  }

  // Serves `body` as the live list, whatever is asked for.
  void ServeLiveList(const std::string& body) {
    // The body is captured by value because the route outlives this call; every query gets the
    // same body, so the page asked for never changes the answer.
    LocalSite().Route("", "/cache.php", [body](const demo::DemoRequest&) {
      demo::DemoResponse response;
      response.headerLines = {"Content-Type: application/json"};
      response.body = body;
      return response;
    });
  }

  ProgramState state;
  RecordingWindow window;
};

TEST(LiveListAddress, Form) {
  // The page is raised to at least 1 (0 and -9 both give page=1), and a value past the 32-bit
  // range passes through unchanged, as 2147483648 shows; tagAll is 0 in each case.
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

TEST_F(LiveListPagerTest, BeforeAnyCategoryPagingOnlyShowsMessages) {
  // With no category chosen, next page shows kNoMore and previous page shows kNoCategory, in that
  // order, and neither call reaches the site.
  NextPage(state, window);
  PreviousPage(state, window);
  EXPECT_EQ(window.messages, (std::vector<Text>{Cp936(kNoMore), Cp936(kNoCategory)}));
  EXPECT_TRUE(LocalSite().Requests().empty());
}

TEST_F(LiveListPagerTest, SelectingACategoryShowsItsFirstPage) {
  // The total rounds up: 45 rooms at 20 per page give 20, 20 and 5, so totalPages is 3.
  Choose(0);  // 45 rooms: three pages of 20
  const auto& category = demo::DemoCategories()[0];
  EXPECT_EQ(LiveListQueries(), (std::vector<std::string>{"m=LiveList&do=getLiveListByPage&gameId=" +
                                                         category.gid + "&tagAll=0&page=1"}));
  EXPECT_EQ(state.currentPage, 1);
  EXPECT_EQ(state.totalPages, 3);
  EXPECT_EQ(window.labels[Label::CurrentPage], "1");
  // The total is written with a leading slash, so 3 reads "/3" beside the current page label.
  EXPECT_EQ(window.labels[Label::TotalPages], "/3");
  EXPECT_EQ(window.labels[Label::CurrentCategory], Cp936(category.name));
  ASSERT_EQ(window.streamerRows.size(), 20u);
  const auto first = demo::ListedRoom("801000");
  ASSERT_TRUE(first.has_value());
  // A row holds streamer, title, viewer count and room id, in that column order; rows 0 to 19
  // carry room ids 801000 to 801019.
  EXPECT_EQ(window.streamerRows[0],
            (RecordingWindow::Row{Cp936(first->streamer), Cp936(first->title),
                                  std::to_string(first->viewers), "801000"}));
  EXPECT_EQ(window.streamerRows[19][3], "801019");
}

TEST_F(LiveListPagerTest, PagingForwardAndBack) {
  Choose(0);
  NextPage(state, window);
  NextPage(state, window);
  EXPECT_EQ(state.currentPage, 3);
  EXPECT_EQ(window.streamerRows.size(), 5u);  // 45 = 20 + 20 + 5
  // At page 3 of 3, NextPage only adds kNoMore; at page 1, PreviousPage only adds kFirstPage, so
  // seven calls record five fetches.
  NextPage(state, window);                    // the last page: nothing fetched
  PreviousPage(state, window);
  PreviousPage(state, window);
  PreviousPage(state, window);  // page 1: nothing fetched
  const std::string prefix = "m=LiveList&do=getLiveListByPage&gameId=1&tagAll=0&page=";
  // Category 0 is fetched as gameId=1, and the pages run 1, 2, 3 forward and then 2, 1 back.
  EXPECT_EQ(LiveListQueries(), (std::vector<std::string>{prefix + "1", prefix + "2", prefix + "3",
                                                         prefix + "2", prefix + "1"}));
  EXPECT_EQ(window.messages, (std::vector<Text>{Cp936(kNoMore), Cp936(kFirstPage)}));
  // Paging leaves the category label as SelectCategory set it.
  EXPECT_EQ(window.labels[Label::CurrentCategory], Cp936(demo::DemoCategories()[0].name));
}

TEST_F(LiveListPagerTest, TheSitesCountersAsStringsAndAPagePastTheLast) {
  Choose(1);  // id 2: counters written as strings, 20 rooms on one page
  EXPECT_EQ(state.currentPage, 1);
  EXPECT_EQ(state.totalPages, 1);
  EXPECT_EQ(window.streamerRows.size(), 20u);
  // Asking for page 7 of gameId 1 returns page 3; ShowLiveList takes the page from the response,
  // not from the request, and shows its 5 rooms (45 - 40).
  ShowLiveList(state, window, FetchLiveList(state.siteOrigin, 1, 7));
  EXPECT_EQ(state.currentPage, 3);  // the response names the last page
  EXPECT_EQ(window.streamerRows.size(), 5u);
}

TEST_F(LiveListPagerTest, APrettyPrintedResponseIsUnreadable) {
  const Text body = FetchLiveList(state.siteOrigin, 98, 1);
  // The test relies on the body for gameId 98 spanning several lines.
  ASSERT_NE(body.find('\n'), std::string::npos);
  window.streamerRows = {{"old", "", "", ""}};
  ShowLiveList(state, window, body);
  // An unreadable body resets both counters to 0 and clears the rows left from before.
  EXPECT_EQ(state.currentPage, 0);
  EXPECT_EQ(state.totalPages, 0);
  EXPECT_TRUE(window.streamerRows.empty());
}

TEST_F(LiveListPagerTest, AnEmptyCategory) {
  Choose(3);  // no live rooms: page 1 of 0
  EXPECT_TRUE(window.streamerRows.empty());
  // An empty category still labels its page as 1, while the total reads /0.
  EXPECT_EQ(window.labels[Label::CurrentPage], "1");
  EXPECT_EQ(window.labels[Label::TotalPages], "/0");
}

TEST_F(LiveListPagerTest, APositionOutsideTheListsReadsNothing) {
  state.categoryIds = {"1"};
  state.categoryNames = {"a"};
  // Position 2 lies past the single category id, so SelectCategory reads no id and fetches
  // nothing; the paging calls after it, even at page 2 of 5, neither fetch nor show a message.
  window.comboEntries = {"a", "b", "c"};  // a broken invariant: more entries than categories
  window.selectedComboPosition = 2;
  SelectCategory(state, window);
  state.currentPage = 2;
  state.totalPages = 5;
  NextPage(state, window);
  PreviousPage(state, window);
  EXPECT_TRUE(LocalSite().Requests().empty());
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(LiveListPagerTest, CategoryIdWithLeadingZeros) {
  state.categoryIds = {"007"};
  state.categoryNames = {"x"};
  window.comboEntries = {"x"};
  window.selectedComboPosition = 0;
  SelectCategory(state, window);
  // The id is sent as a number, so "007" becomes gameId=7.
  EXPECT_EQ(LiveListQueries(),
            (std::vector<std::string>{"m=LiveList&do=getLiveListByPage&gameId=7&tagAll=0&page=1"}));
}

TEST_F(LiveListPagerTest, ResponsesThatDiffer) {
  struct Case {
    std::string name, body;
    int currentPage, totalPages;
    std::vector<RecordingWindow::Row> rows;
  };
  const std::vector<Case> cases = {
      {"not JSON", "<html>busy</html>", 0, 0, {}},
      {"empty body", "", 0, 0, {}},
      {"counters as strings", R"({"data":{"page":"2","totalPage":"9"}})", 2, 9, {}},
      {"fractions cut toward zero", R"({"data":{"page":2.9,"totalPage":-3.7}})", 2, -3, {}},
      {"huge numbers saturate",
       R"({"data":{"page":1e300,"totalPage":-1e300}})",
       std::numeric_limits<std::int32_t>::max(),
       std::numeric_limits<std::int32_t>::min(),
       {}},
      {"missing fields give empty cells",
       R"({"data":{"page":1,"totalPage":1,"datas":[{"nick":"a"},{"profileRoom":123456}]}})",
       1,
       1,
       {{"a", "", "", ""}, {"", "", "", "123456"}}},
      {"escaped texts",
       R"({"data":{"page":1,"totalPage":1,"datas":[{"nick":"\u76f4\u64ad"}]}})",
       1,
       1,
       {{"\xD6\xB1\xB2\xA5", "", "", ""}}},
      {"an escaped quote spoils the response",
       R"({"data":{"page":4,"totalPage":4,"datas":[{"nick":"a\"b"}]}})",
       0,
       0,
       {}},
  };
  state.categoryIds = {"1"};
  state.categoryNames = {"c"};
  window.comboEntries = {"c"};
  window.selectedComboPosition = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServeLiveList(c.body);
    // The stale row is set before each case, so a case that expects no rows proves the old ones
    // were cleared.
    window.streamerRows = {{"old", "", "", ""}};
    SelectCategory(state, window);
    EXPECT_EQ(state.currentPage, c.currentPage);
    EXPECT_EQ(state.totalPages, c.totalPages);
    // The labels follow the counters, so 0 of 0 shows "0" and "/0".
    EXPECT_EQ(window.labels[Label::CurrentPage], std::to_string(c.currentPage));
    EXPECT_EQ(window.labels[Label::TotalPages], "/" + std::to_string(c.totalPages));
    EXPECT_EQ(window.streamerRows, c.rows);
  }
}

TEST_F(LiveListPagerTest, TheResponsesPageCountsNotTheOneAskedFor) {
  state.categoryIds = {"1"};
  state.categoryNames = {"c"};
  window.comboEntries = {"c"};
  window.selectedComboPosition = 0;
  ServeLiveList(R"({"data":{"page":2147483647,"totalPage":3}})");
  SelectCategory(state, window);
  EXPECT_EQ(state.currentPage, 2147483647);
  // Only equality stops the next step, and the page after the largest one does not wrap.
  NextPage(state, window);
  PreviousPage(state, window);
  const std::string prefix = "m=LiveList&do=getLiveListByPage&gameId=1&tagAll=0&page=";
  // The first query is the page 1 that SelectCategory fetched.
  EXPECT_EQ(LiveListQueries(),
            (std::vector<std::string>{prefix + "1", prefix + "2147483648", prefix + "2147483646"}));
}

}  // namespace
}  // namespace quillane
