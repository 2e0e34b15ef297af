// Paging through a category's live rooms from the window's events: which page each event asks
// the site for, the messages that need no request, and what the window shows.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "DirectoryPages.h"
#include "app/Events.h"
#include "support/LocalSite.h"
#include "support/RecordingWindow.h"
#include "support/ServedPages.h"
#include "text/Literals.h"

namespace quillane {
namespace {

using support::LocalSite;
using support::RefusingOrigin;
using support::ServePage;

// The window receives these messages converted by Cp936, so every expectation wraps them the same
// way.
const char kNoMore[] = "人家就这么多数据啦~没有再多了 ∑(っ°Д°;)っ";
const char kNoCategory[] = "请先获取分类或选择分类再试一下 ∑(っ°Д°;)っ";
const char kFirstPage[] = "没有再前面的数据啦 ∑(っ°Д°;)っ";

// The state and window persist across a test's events, so each page step starts from the counters
// the previous event left.
class LivePagingTest : public support::LocalSiteTest {
 protected:
  void Event(WindowEvent event) { HandleWindowEvent(Settings(), state, window, event); }
  void SelectCategory() { Event(WindowEvent::CategoryChosen); }
  void NextPage() { Event(WindowEvent::NextPagePressed); }
  void PreviousPage() { Event(WindowEvent::PreviousPagePressed); }

  // Loads the categories and picks the one at `position`.
  void Choose(int position) {
    Event(WindowEvent::CategoryButtonClicked);
    window.selectedComboPosition = position;
    // Loading categories fills the combo and makes requests of its own. Clearing here means
    // LiveListQueries sees only the pick and any later paging.
    LocalSite().ClearRequests();
    SelectCategory();
  }

  // Keeps only the query strings of /cache.php requests, which drops the category page's request.
  std::vector<std::string> LiveListQueries() const {
    std::vector<std::string> queries;
    for (const auto& request : LocalSite().Requests()) {
      if (request.Path() == "/cache.php") queries.push_back(request.Query());
    }
    return queries;
  }

  // Serves `body` as the live list, whatever is asked for.
  void ServeLiveList(const std::string& body) {
    // The handler ignores the request, so the page counters in the state come only from this body,
    // whichever page was asked for.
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

// With no category picked, next shows kNoMore and previous shows kNoCategory, and neither event
// reaches the site.
TEST_F(LivePagingTest, BeforeAnyCategoryPagingOnlyShowsMessages) {
  NextPage();
  PreviousPage();
  EXPECT_EQ(window.messages, (std::vector<Text>{Cp936(kNoMore), Cp936(kNoCategory)}));
  EXPECT_TRUE(LocalSite().Requests().empty());
}

TEST_F(LivePagingTest, SelectingACategoryShowsItsFirstPage) {
  Choose(0);  // 45 rooms: three pages of 20
  const auto& category = demo::DemoCategories()[0];
  EXPECT_EQ(LiveListQueries(), (std::vector<std::string>{"m=LiveList&do=getLiveListByPage&gameId=" +
                                                         category.gid + "&tagAll=0&page=1"}));
  EXPECT_EQ(state.currentPage, 1);
  EXPECT_EQ(state.totalPages, 3);
  EXPECT_EQ(window.labels[Label::CurrentPage], "1");
  EXPECT_EQ(window.labels[Label::TotalPages], "/3");
  EXPECT_EQ(window.labels[Label::CurrentCategory], Cp936(category.name));
  // Page 1 shows rooms 801000 to 801019, and each row holds streamer, title, viewers and room id
  // in that order.
  ASSERT_EQ(window.streamerRows.size(), 20u);
  const auto first = demo::ListedRoom("801000");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(window.streamerRows[0],
            (RecordingWindow::Row{Cp936(first->streamer), Cp936(first->title),
                                  std::to_string(first->viewers), "801000"}));
  EXPECT_EQ(window.streamerRows[19][3], "801019");
}

// Trace: the pick asks for page 1 and two nexts ask for 2 and 3. The third next, at page 3 of 3,
// only shows kNoMore. Two previous steps ask for 2 and 1, and the third, at page 1, shows
// kFirstPage.
TEST_F(LivePagingTest, PagingForwardAndBack) {
  Choose(0);
  NextPage();
  NextPage();
  EXPECT_EQ(state.currentPage, 3);
  EXPECT_EQ(window.streamerRows.size(), 5u);  // 45 = 20 + 20 + 5
  NextPage();                                 // the last page: nothing fetched
  PreviousPage();
  PreviousPage();
  PreviousPage();  // page 1: nothing fetched
  const std::string prefix = "m=LiveList&do=getLiveListByPage&gameId=1&tagAll=0&page=";
  EXPECT_EQ(LiveListQueries(), (std::vector<std::string>{prefix + "1", prefix + "2", prefix + "3",
                                                         prefix + "2", prefix + "1"}));
  EXPECT_EQ(window.messages, (std::vector<Text>{Cp936(kNoMore), Cp936(kFirstPage)}));
  EXPECT_EQ(window.labels[Label::CurrentCategory], Cp936(demo::DemoCategories()[0].name));
}

// Counters sent as quoted text are still read as the numbers 1 and 1.
TEST_F(LivePagingTest, TheSitesCountersAsStrings) {
  Choose(1);  // id 2: counters written as strings, 20 rooms on one page
  EXPECT_EQ(state.currentPage, 1);
  EXPECT_EQ(state.totalPages, 1);
  EXPECT_EQ(window.streamerRows.size(), 20u);
}

// Rows are seeded with "old" so that the empty result shows an unreadable reply clears the list.
// Both counters also fall to 0 rather than keeping earlier values.
TEST_F(LivePagingTest, AnUnreadablePageShowsZeroCountersAndNoRows) {
  state.categories = {{98, "p"}};  // the site answers with a pretty-printed body
  window.comboEntries = {"p"};
  window.selectedComboPosition = 0;
  window.streamerRows = {{"old", "", "", ""}};
  SelectCategory();
  EXPECT_EQ(state.currentPage, 0);
  EXPECT_EQ(state.totalPages, 0);
  EXPECT_EQ(window.labels[Label::CurrentPage], "0");
  EXPECT_EQ(window.labels[Label::TotalPages], "/0");
  EXPECT_TRUE(window.streamerRows.empty());
  // Both counters are 0 and equal: 下一页 asks nothing, 上一页 asks for a category first.
  LocalSite().ClearRequests();
  NextPage();
  PreviousPage();
  EXPECT_EQ(window.messages, (std::vector<Text>{Cp936(kNoMore), Cp936(kNoCategory)}));
  EXPECT_TRUE(LocalSite().Requests().empty());
}

// The current page still reads 1 while the total is 0.
TEST_F(LivePagingTest, AnEmptyCategory) {
  Choose(3);  // no live rooms: page 1 of 0
  EXPECT_TRUE(window.streamerRows.empty());
  EXPECT_EQ(window.labels[Label::CurrentPage], "1");
  EXPECT_EQ(window.labels[Label::TotalPages], "/0");
}

// The pick finds no category at position 2 and does nothing. Setting page 2 of 5 by hand still
// gives no request and no message on paging, so paging also depends on a category at the selected
// position.
TEST_F(LivePagingTest, APositionOutsideTheListsReadsNothing) {
  state.categories = {{1, "a"}};
  window.comboEntries = {"a", "b", "c"};  // a broken invariant: more entries than categories
  window.selectedComboPosition = 2;
  SelectCategory();
  state.currentPage = 2;
  state.totalPages = 5;
  NextPage();
  PreviousPage();
  EXPECT_TRUE(LocalSite().Requests().empty());
  EXPECT_TRUE(window.messages.empty());
}

// The gid "007" is sent as gameId=7, so the id is read as a number and written back without its
// zeros.
TEST_F(LivePagingTest, CategoryIdWithLeadingZeros) {
  // The category page writes the id as "007".
  ServePage("/g",
            "<ul class=\"game-list clearfix\">\n<li class=\"game-list-item\" gid=\"007\">\n"
            "<a target=\"_blank\" href=\"x\" class=\"pic new-clickstat\" report='r'>\n"
            "<img class=\"pic-img\" data-original=\"d\" src=\"s\" onerror=\"o\" alt=\"x\"></ul>");
  Choose(0);
  EXPECT_EQ(LiveListQueries(),
            (std::vector<std::string>{"m=LiveList&do=getLiveListByPage&gameId=7&tagAll=0&page=1"}));
}

// Each case serves a different body to the same category. Rows are reset to "old" first, so an
// empty expected list shows they were cleared. A room missing a field gets an empty cell in that
// column.
TEST_F(LivePagingTest, ResponsesThatDiffer) {
  struct Case {
    std::string name, body;
    int currentPage, totalPages;
    std::vector<RecordingWindow::Row> rows;
  };
  const std::vector<Case> cases = {
      {"not JSON", "<html>busy</html>", 0, 0, {}},
      {"counters as strings", R"({"data":{"page":"2","totalPage":"9"}})", 2, 9, {}},
      {"missing fields give empty cells",
       R"({"data":{"page":1,"totalPage":1,"datas":[{"nick":"a"},{"profileRoom":123456}]}})",
       1,
       1,
       {{"a", "", "", ""}, {"", "", "", "123456"}}},
  };
  state.categories = {{1, "c"}};
  window.comboEntries = {"c"};
  window.selectedComboPosition = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServeLiveList(c.body);
    window.streamerRows = {{"old", "", "", ""}};
    SelectCategory();
    EXPECT_EQ(state.currentPage, c.currentPage);
    EXPECT_EQ(state.totalPages, c.totalPages);
    EXPECT_EQ(window.labels[Label::CurrentPage], std::to_string(c.currentPage));
    EXPECT_EQ(window.labels[Label::TotalPages], "/" + std::to_string(c.totalPages));
    EXPECT_EQ(window.streamerRows, c.rows);
  }
}

// The counters come from the reply, not from the page 1 that was asked for. At 2147483647 of 3,
// next asks for 2147483648 instead of a wrapped value, and previous asks for 2147483646.
TEST_F(LivePagingTest, TheResponsesPageCountsNotTheOneAskedFor) {
  state.categories = {{1, "c"}};
  window.comboEntries = {"c"};
  window.selectedComboPosition = 0;
  ServeLiveList(R"({"data":{"page":2147483647,"totalPage":3}})");
  SelectCategory();
  EXPECT_EQ(state.currentPage, 2147483647);
  // Only equality stops the next step, and the page after the largest one does not wrap.
  NextPage();
  PreviousPage();
  const std::string prefix = "m=LiveList&do=getLiveListByPage&gameId=1&tagAll=0&page=";
  EXPECT_EQ(LiveListQueries(),
            (std::vector<std::string>{prefix + "1", prefix + "2147483648", prefix + "2147483646"}));
}

}  // namespace
}  // namespace quillane
