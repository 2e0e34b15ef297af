// Hostile pages handed straight to the steps after the download: huge, deeply nested, with a
// vast number of variants, rooms or near-matches, and numbers at the edges. Each ends with the
// defined result; the limits that bound them are named where they decide the result. (The
// benchmark hostile_pages measures the full sizes; some cases here are smaller but still cross
// the same limits.)

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/Events.h"
#include "app/Presenter.h"
#include "directory/CategoryLoader.h"
#include "directory/LiveListPager.h"
#include "room/RoomStreamResolver.h"
#include "script/JsonDocument.h"
#include "script/JsonLimits.h"
#include "script/ListLimits.h"
#include "support/CategoryLists.h"
#include "support/HostilePages.h"
#include "support/LocalSite.h"
#include "support/RecordingWindow.h"
#include "support/ServedPages.h"
#include "text/Literals.h"

namespace quillane {
namespace {

using Rows = std::vector<RecordingWindow::Row>;
using Texts = std::vector<Text>;

const char kAlAddress[] = "http://al.example.com/s.flv?k=1";

class HostileRoomPage : public ::testing::Test {
 protected:
  // Runs the lookup's steps over `page` with rows of an earlier lookup in the list, and shows
  // the result.
  void Resolve(const std::string& page) {
    window.sourceRows = {{"old", "x"}};
    last = ReadRoomPage(page);
    PresentResult(state, window, last);
  }

  ProgramState state;
  RecordingWindow window;
  RoomResult last;
};

TEST_F(HostileRoomPage, ConfigurationsNestedFarTooDeepListNothing) {
  // json::kMaxNestingDepth refuses them before any walk could exhaust the stack.
  struct Case {
    const char* name;
    std::string config;
  };
  const Case cases[] = {
      {"100000 arrays as the variant list",
       support::ConfigWithVariants(support::NestedArrays(100000))},
      {"100000 arrays as the whole configuration", support::NestedArrays(100000)},
      {"100000 objects as a variant",
       support::ConfigWithVariants("[" + support::NestedObjects(100000) + "]")},
      {"unclosed", std::string(100000, '[')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Resolve(support::RoomPageWith(c.config));
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.sourceRows, Rows{});
    EXPECT_EQ(last.readProblem, RoomReadProblem::ConfigDoesNotParse);
    EXPECT_EQ(last.configProblem, JsonParseProblem::TooDeep);
  }
}

TEST_F(HostileRoomPage, NestingWithinTheLimitStillLists) {
  // The configuration, the stream object, the list and the variant take four levels; the rest
  // stays just inside.
  const int spare = json::kMaxNestingDepth - 4;
  const std::string variant =
      "{\"sDisplayName\":\"deep\",\"x\":" + support::NestedArrays(spare) + "}";
  Resolve(support::RoomPageWith(support::ConfigWithVariants("[" + variant + "]")));
  EXPECT_EQ(window.sourceRows, (Rows{{"deep", kAlAddress}}));
  // One level more is refused.
  const std::string deeper =
      "{\"sDisplayName\":\"deep\",\"x\":" + support::NestedArrays(spare + 1) + "}";
  Resolve(support::RoomPageWith(support::ConfigWithVariants("[" + deeper + "]")));
  EXPECT_EQ(window.sourceRows, Rows{});
}

TEST_F(HostileRoomPage, AHundredThousandCompactVariantsListTheFirstTenThousand) {
  // Variants that carry only a bit rate fit the JSON text limit; the window's limit of entries
  // keeps the first kMaxListEntries of them.
  const std::string config = support::ConfigWithVariants(support::ManyVariants(100000, true));
  ASSERT_LT(config.size(), json::kMaxTextBytes);
  Resolve(support::RoomPageWith(config));
  ASSERT_EQ(window.sourceRows.size(), static_cast<std::size_t>(kMaxListEntries));
  EXPECT_EQ(window.sourceRows.front(),
            (RecordingWindow::Row{"", std::string(kAlAddress) + "&ratio=1000"}));
  EXPECT_EQ(window.sourceRows.back(),
            (RecordingWindow::Row{"", std::string(kAlAddress) +
                                          "&ratio=" + std::to_string(1000 + kMaxListEntries - 1)}));
  EXPECT_EQ(window.ignoredCellWrites, 0);
}

TEST_F(HostileRoomPage, TwoMillionVariantsInFourMegabytesListTheFirstTenThousand) {
  // "[0,0,...]": two bytes a variant, the most a configuration within the text limit can name.
  Resolve(support::RoomPageWith(support::ConfigWithVariants(support::Zeros(2000000))));
  ASSERT_EQ(window.sourceRows.size(), static_cast<std::size_t>(kMaxListEntries));
  EXPECT_EQ(window.sourceRows.back(), (RecordingWindow::Row{"", kAlAddress}));  // no name
}

TEST_F(HostileRoomPage, AHundredThousandFullVariantsPassTheTextLimit) {
  // Written as the site writes a variant, 100000 of them take about 12 MB: past
  // json::kMaxTextBytes the configuration is refused whole and the list stays empty.
  const std::string config = support::ConfigWithVariants(support::ManyVariants(100000, false));
  ASSERT_GT(config.size(), json::kMaxTextBytes);
  Resolve(support::RoomPageWith(config));
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(window.sourceRows, Rows{});
}

TEST_F(HostileRoomPage, AConfigurationPastTheTextLimitListsNothing) {
  // A single display name of json::kMaxTextBytes: the configuration is refused whole.
  const std::string name(json::kMaxTextBytes, 'n');
  const std::string config =
      support::ConfigWithVariants("[{\"sDisplayName\":\"" + name + "\",\"iBitRate\":1}]");
  Resolve(support::RoomPageWith(config));
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(window.sourceRows, Rows{});
  EXPECT_EQ(last.readProblem, RoomReadProblem::ConfigDoesNotParse) << "found, and refused whole";
  EXPECT_EQ(last.configProblem, JsonParseProblem::TooLong);
}

TEST_F(HostileRoomPage, ALargePageAroundASoundConfiguration) {
  // 24 MB of markup: no limit of the steps after the download applies to the page itself
  // (TransferLimits::maxBodyBytes bounds what can arrive); the configuration is read as usual.
  const std::string page = support::RoomPageWith(
      support::ConfigWithVariants(R"([{"sDisplayName":"a","iBitRate":2000}])"), 24u << 20);
  Resolve(page);
  EXPECT_EQ(window.sourceRows, (Rows{{"a", std::string(kAlAddress) + "&ratio=2000"}}));
}

TEST_F(HostileRoomPage, BitRatesAtTheEdges) {
  // The ratio is added when the bit rate's text reads as an integer of 1 or more (its leading
  // digits), and then carries that text as the document wrote the number.
  const std::string variants =
      R"([{"sDisplayName":"a","iBitRate":-1e300},{"sDisplayName":"b","iBitRate":1e300},)"
      R"({"sDisplayName":"c","iBitRate":2147483648},{"sDisplayName":"d","iBitRate":-2147483649},)"
      R"({"sDisplayName":"e","iBitRate":"99999999999999999999"},{"sDisplayName":"f","iBitRate":1e-300},)"
      R"({"sDisplayName":"g","iBitRate":NaN},{"sDisplayName":"h","iBitRate":-Infinity}])";
  Resolve(support::RoomPageWith(support::ConfigWithVariants(variants)));
  const std::string al = kAlAddress;
  EXPECT_EQ(window.sourceRows, (Rows{{"a", al},
                                     {"b", al + "&ratio=1e+300"},
                                     {"c", al + "&ratio=2147483648"},
                                     {"d", al},
                                     {"e", al + "&ratio=99999999999999999999"},
                                     {"f", al + "&ratio=1e-300"},
                                     {"g", al},
                                     {"h", al}}));
}

class HostileCategoryPage : public ::testing::Test {
 protected:
  // Reads the category page and shows the result in `target`.
  void LoadCategoriesFromPage(ProgramState& programState, RecordingWindow& target,
                              const std::string& page) {
    PresentResult(programState, target, ReadCategoryPage(page));
  }

  ProgramState state;
  RecordingWindow window;
};

TEST_F(HostileCategoryPage, AMegabyteOfNearMatchesOneALine) {
  // Each near-match costs one scan of its own line: the sound entry after them loads.
  LoadCategoriesFromPage(state, window, support::NearMatchCategoryPage(1u << 20, false));
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(support::CategoryIds(state.categories), std::vector<std::int64_t>{7});
  EXPECT_EQ(window.comboEntries, Texts{"real"});
}

TEST_F(HostileCategoryPage, AMegabyteOfNearMatchesOnOneLine) {
  // On one line every near-match lets the lazy groups run on through all the others: the
  // expression's match limit ends the run, and the load fails as a page without entries does.
  LoadCategoriesFromPage(state, window, support::NearMatchCategoryPage(1u << 20, true));
  EXPECT_EQ(window.messages, Texts{Cp936("分类解析失败!请检查网络连接状况")});
  EXPECT_TRUE(state.categories.empty());
  EXPECT_EQ(window.comboEntries, Texts{});
  // A line of three of them stays within the limit.
  RecordingWindow fresh;
  LoadCategoriesFromPage(state, fresh, support::NearMatchCategoryPage(600, true));
  EXPECT_TRUE(fresh.messages.empty());
  EXPECT_EQ(support::CategoryIds(state.categories), std::vector<std::int64_t>{7});
}

TEST_F(HostileCategoryPage, MoreEntriesThanTheWindowTakesLoadTheFirstTenThousand) {
  std::string block;
  for (int i = 0; i < kMaxListEntries + 5; ++i) {
    const std::string id = std::to_string(i);
    block += "<li class=\"game-list-item\" gid=\"" + id +
             "\">\n<a target=\"_blank\" href=\"\" class=\"pic new-clickstat\" report=''>\n"
             "<img class=\"pic-img\" data-original=\"\" src=\"\" onerror=\"\" alt=\"c" +
             id + "\">\n";
  }
  LoadCategoriesFromPage(state, window, "<ul class=\"game-list clearfix\">\n" + block + "</ul>");
  EXPECT_TRUE(window.messages.empty());
  ASSERT_EQ(state.categories.size(), static_cast<std::size_t>(kMaxListEntries));
  EXPECT_EQ(state.categories.back().id, kMaxListEntries - 1);
  EXPECT_EQ(window.comboEntries, support::CategoryNames(state.categories));
}

TEST_F(HostileCategoryPage, SoundEntriesBeforeALineOfNearMatchesStillLoad) {
  // Each near-match backtracks over the rest of its line; its start reaches the per-start limit
  // and is skipped, and the entries before it keep their place (no failure message).
  for (const std::size_t nearMatches : {std::size_t{14}, std::size_t{1000}}) {
    SCOPED_TRACE(nearMatches);
    RecordingWindow fresh;
    ProgramState fresh_state;
    LoadCategoriesFromPage(fresh_state, fresh, support::SoundThenNearMatchLine(10, nearMatches));
    EXPECT_TRUE(fresh.messages.empty());
    ASSERT_EQ(fresh_state.categories.size(), 10u);
    EXPECT_EQ(fresh_state.categories.front().id, 100);
    EXPECT_EQ(fresh_state.categories.back().id, 109);
    EXPECT_EQ(fresh.comboEntries, support::CategoryNames(fresh_state.categories));
  }
}

// A category page of one entry, "big", whose id has twenty digits.
std::string TwentyDigitIdPage() {
  return "<ul class=\"game-list clearfix\">\n<li class=\"game-list-item\" "
         "gid=\"12345678901234567890\">\n"
         "<a target=\"_blank\" href=\"x\" class=\"pic new-clickstat\" report='r'>\n"
         "<img class=\"pic-img\" data-original=\"d\" src=\"s\" onerror=\"o\" alt=\"big\"></ul>";
}

TEST_F(HostileCategoryPage, TwentyDigitIdsAreReadAsTheLargest32BitId) {
  LoadCategoriesFromPage(state, window, TwentyDigitIdPage());
  // Saturated rather than wrapped round to another (or a negative) id.
  EXPECT_EQ(support::CategoryIds(state.categories), std::vector<std::int64_t>{2147483647});
}

class HostileLiveList : public ::testing::Test {
 protected:
  void Show(const std::string& response) {
    window.streamerRows = {{"old", "", "", ""}};
    PresentResult(state, window, LivePageOutcome{ReadLiveList(response), std::nullopt});
  }

  ProgramState state;
  RecordingWindow window;
};

TEST_F(HostileLiveList, NestedFarTooDeepIsUnreadable) {
  for (const std::string& datas : {support::NestedArrays(100000), support::NestedObjects(100000)}) {
    state.currentPage = 4;
    state.totalPages = 9;
    Show(R"({"data":{"page":1,"totalPage":2,"datas":)" + datas + "}}");
    EXPECT_EQ(state.currentPage, 0);
    EXPECT_EQ(state.totalPages, 0);
    EXPECT_EQ(window.streamerRows, Rows{});
  }
}

TEST_F(HostileLiveList, AHundredThousandCompactRoomsListTheFirstTenThousand) {
  Show(support::LiveListWithRooms(100000, true));
  EXPECT_EQ(state.currentPage, 1);
  EXPECT_EQ(state.totalPages, 1);
  ASSERT_EQ(window.streamerRows.size(), static_cast<std::size_t>(kMaxListEntries));
  EXPECT_EQ(window.streamerRows.front(), (RecordingWindow::Row{"", "", "", "100000"}));
  EXPECT_EQ(window.streamerRows.back(),
            (RecordingWindow::Row{"", "", "", std::to_string(100000 + kMaxListEntries - 1)}));
}

TEST_F(HostileLiveList, TwoMillionRoomsInFourMegabytesListTheFirstTenThousand) {
  Show(R"({"data":{"page":1,"totalPage":1,"datas":)" + support::Zeros(2000000) + "}}");
  EXPECT_EQ(state.currentPage, 1);
  EXPECT_EQ(window.streamerRows.size(), static_cast<std::size_t>(kMaxListEntries));
}

TEST_F(HostileLiveList, AHundredThousandFullRoomsPassTheTextLimit) {
  // As the site writes rooms, 100000 of them take about 16 MB: past json::kMaxTextBytes the
  // page is unreadable, like any other that does not parse.
  const std::string response = support::LiveListWithRooms(100000, false);
  ASSERT_GT(response.size(), json::kMaxTextBytes);
  Show(response);
  EXPECT_EQ(state.currentPage, 0);
  EXPECT_EQ(state.totalPages, 0);
  EXPECT_EQ(window.streamerRows, Rows{});
}

TEST_F(HostileLiveList, NumbersAtTheEdges) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* name;
    std::string data;
    std::int32_t page, total;
    RecordingWindow::Row row;
  };
  const Case cases[] = {
      {"the largest page, a total of 1e300",
       R"("page":2147483647,"totalPage":1e300)",
       kMax,
       kMax,
       {}},
      {"one past the largest page", R"("page":2147483648,"totalPage":-2147483649)", kMax, kMin, {}},
      {"counters as twenty digits",
       R"("page":"99999999999999999999","totalPage":"-99999999999999999999")",
       kMax,
       kMin,
       {}},
      {"not numbers", R"("page":NaN,"totalPage":Infinity)", 0, kMax, {}},
      {"a twenty-digit room number and a viewer count of 1e300",
       R"("page":1,"totalPage":1,"datas":[{"nick":"n","introduction":"t","totalCount":1e300,)"
       R"("profileRoom":12345678901234567890}])",
       1,
       1,
       {"n", "t", "1e+300", "1.234567890123e+19"}},
      {"the same room number as a string",
       R"("page":1,"totalPage":1,"datas":[{"profileRoom":"12345678901234567890"}])",
       1,
       1,
       {"", "", "", "12345678901234567890"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show("{\"data\":{" + c.data + "}}");
    EXPECT_EQ(state.currentPage, c.page);
    EXPECT_EQ(state.totalPages, c.total);
    EXPECT_EQ(window.labels[Label::CurrentPage], std::to_string(c.page));
    EXPECT_EQ(window.labels[Label::TotalPages], "/" + std::to_string(c.total));
    EXPECT_EQ(window.streamerRows, c.row.empty() ? Rows{} : Rows{c.row});
  }
}

// Numbers whose size matters on the wire: the room text and the category id go into addresses.
class HostileNumbersOnTheWire : public support::LocalSiteTest {
 protected:
  ProgramState state;
  RecordingWindow window;
};

TEST_F(HostileNumbersOnTheWire, ATwentyDigitRoomNumberIsAskedForAsTyped) {
  support::ServePage(
      "/12345678901234567890",
      support::RoomPageWith(support::ConfigWithVariants(R"([{"sDisplayName":"a","iBitRate":0}])")));
  window.roomEditText = "12345678901234567890";
  HandleWindowEvent(Settings(), state, window, WindowEvent::RoomButtonClicked);
  EXPECT_EQ(OnlyRequest().target, "/12345678901234567890");
  EXPECT_EQ(window.sourceRows, (Rows{{"a", kAlAddress}}));
}

TEST_F(HostileNumbersOnTheWire, PagingOnFromTheLargestPageAsksForThePageAfterIt) {
  state.categories = {{1, "c"}};
  window.comboEntries = {"c"};
  window.selectedComboPosition = 0;
  state.currentPage = std::numeric_limits<std::int32_t>::max();
  state.totalPages = std::numeric_limits<std::int32_t>::max();
  // The last page: only the message, nothing fetched.
  HandleWindowEvent(Settings(), state, window, WindowEvent::NextPagePressed);
  EXPECT_EQ(window.messages, Texts{Cp936("人家就这么多数据啦~没有再多了 ∑(っ°Д°;)っ")});
  EXPECT_TRUE(site().Requests().empty());
  // Counters that differ let the step go on: the page after the largest is asked for as it is,
  // not wrapped round to a negative page.
  state.totalPages = 1;
  HandleWindowEvent(Settings(), state, window, WindowEvent::NextPagePressed);
  EXPECT_EQ(OnlyRequest().Query(),
            "m=LiveList&do=getLiveListByPage&gameId=1&tagAll=0&page=2147483648");
}

TEST_F(HostileNumbersOnTheWire, ATwentyDigitCategoryIdAsksForTheLargestId) {
  // The id is read as a 32-bit integer, which saturates rather than wrapping to a negative id.
  support::ServePage("/g", TwentyDigitIdPage());
  HandleWindowEvent(Settings(), state, window, WindowEvent::CategoryButtonClicked);
  window.selectedComboPosition = 0;
  site().ClearRequests();
  HandleWindowEvent(Settings(), state, window, WindowEvent::CategoryChosen);
  EXPECT_EQ(OnlyRequest().Query(),
            "m=LiveList&do=getLiveListByPage&gameId=2147483647&tagAll=0&page=1");
  EXPECT_EQ(window.labels[Label::CurrentCategory], "big");
}

}  // namespace
}  // namespace quillane
