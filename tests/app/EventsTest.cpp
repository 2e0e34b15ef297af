// The table of events: which operation each event runs, with which text.

#include <gtest/gtest.h>

#include "PlayerConfig.h"
#include "SiteContent.h"
#include "app/Events.h"
#include "support/LocalSite.h"
#include "support/RecordingWindow.h"

namespace quillane {
namespace {

// Each test sends one WindowEvent through HandleWindowEvent to a RecordingWindow backed by the
// local site, then checks what the window recorded and which request targets reached the site.
class EventsTest : public support::LocalSiteTest {
 protected:
  // Lists the target of every request the local site has seen, in order, so a test can compare it
  // with an empty list to show that an event made no request.
  std::vector<std::string> RequestedTargets() {
    std::vector<std::string> targets;
    for (const auto& request : site().Requests())
      targets.push_back(request.target);
    return targets;
  }

  // Two rows in 源地址 and one in 主播列表, as a lookup and a live list would leave them.
  void FillLists() { FillLists(window_); }
  // It is static so that tests building a fresh RecordingWindow for each case can fill that window
  // too. Source rows get columns 0 and 1, and the streamer row gets only column 3, which is the
  // column a streamer lookup reads.
  static void FillLists(RecordingWindow& window) {
    for (const char* address : {"https://a/1.flv?x=1", "https://a/2.flv?x=2"}) {
      const int row = window.AppendRow(ListView::Sources);
      window.SetCell(ListView::Sources, row, 0, "q");
      window.SetCell(ListView::Sources, row, 1, address);
    }
    const int row = window.AppendRow(ListView::Streamers);
    window.SetCell(ListView::Streamers, row, 3, "100100");
  }

  ProgramState state_;
  RecordingWindow window_;
};

// Each case adds exactly one clipboard text, so back() is that case's copy. Both -1 (no selection)
// and 7 (past the two rows) copy the empty text rather than copying nothing.
TEST_F(EventsTest, SourceDoubleClickCopiesTheSelectedAddressOrTheEmptyText) {
  FillLists();
  struct Case {
    int selected;
    Text copied;
  };
  for (const Case& c : {Case{-1, ""}, Case{1, "https://a/2.flv?x=2"},
                        Case{0, "https://a/1.flv?x=1"}, Case{7, ""}}) {
    SCOPED_TRACE(c.selected);
    window_.selectedSourceRow = c.selected;
    HandleWindowEvent(Settings(), state_, window_, WindowEvent::SourceDoubleClicked);
    // Guards back() below, which would be undefined on an empty vector.
    ASSERT_FALSE(window_.clipboardTexts.empty());
    EXPECT_EQ(window_.clipboardTexts.back(), c.copied);
  }
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{});
}

// Unlike a double click, an invalid selection adds nothing here, so the expected vector
// accumulates across cases: -1 leaves it empty, 1 adds row 1's address, 7 adds nothing, and 0
// appends row 0's address.
TEST_F(EventsTest, CtrlCCopiesTheSelectedAddressAndLeavesTheClipboardWithoutOne) {
  FillLists();
  struct Case {
    int selected;
    std::vector<Text> clipboard;  // every text put on the clipboard so far
  };
  const Case cases[] = {
      {-1, {}},
      {1, {"https://a/2.flv?x=2"}},
      {7, {"https://a/2.flv?x=2"}},  // a row that does not exist is no selection
      {0, {"https://a/2.flv?x=2", "https://a/1.flv?x=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    window_.selectedSourceRow = c.selected;
    HandleWindowEvent(Settings(), state_, window_, WindowEvent::SourceCopyPressed);
    EXPECT_EQ(window_.clipboardTexts, c.clipboard);
  }
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{});
}

// Each case gets its own window so that earlier clipboard texts do not carry over. The copy joins
// columns 0 and 1 of each row with a tab and ends every row with a newline, and the selection
// plays no part.
TEST_F(EventsTest, CopyAllCopiesEveryRowWhateverIsSelected) {
  struct Case {
    bool filled;
    int selected;
    Text copied;
  };
  const Case cases[] = {
      {true, -1, "q\thttps://a/1.flv?x=1\nq\thttps://a/2.flv?x=2\n"},
      {true, 0, "q\thttps://a/1.flv?x=1\nq\thttps://a/2.flv?x=2\n"},
      {false, -1, ""},  // an empty list puts the empty text on the clipboard
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.filled << " " << c.selected);
    RecordingWindow window;
    if (c.filled) FillLists(window);
    window.selectedSourceRow = c.selected;
    HandleWindowEvent(Settings(), state_, window, WindowEvent::CopyAllPressed);
    EXPECT_EQ(window.clipboardTexts, std::vector<Text>{c.copied});
  }
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{});
}

// The edit box text names the room to look up, and an empty text falls back to /lpl. The box keeps
// its text in either case.
TEST_F(EventsTest, RoomButtonLooksUpTheEditBoxText) {
  struct Case {
    Text edit;
    std::string target;
  };
  for (const Case& c : {Case{"", "/lpl"}, Case{"100100", "/100100"}}) {
    SCOPED_TRACE(c.edit);
    site().ClearRequests();
    window_.roomEditText = c.edit;
    HandleWindowEvent(Settings(), state_, window_, WindowEvent::RoomButtonClicked);
    EXPECT_EQ(RequestedTargets(), std::vector<std::string>{c.target});
    EXPECT_EQ(window_.roomEditText, c.edit);
  }
}

// The page counters give the arithmetic: the pick asks for page 1 of gameId=2 (the category at
// position 1), previous asks for 2-1=1, and next asks for 2+1=3.
TEST_F(EventsTest, CategoryAndPagingEventsAskTheSiteForTheirPage) {
  // 按钮2, the pick in 组合框1, 上一页 and 下一页, each with two categories, the second one
  // picked and its page 2 of 3 on show.
  const std::string list = "/cache.php?m=LiveList&do=getLiveListByPage&gameId=2&tagAll=0&page=";
  struct Case {
    const char* name;
    WindowEvent event;
    std::vector<std::string> targets;
  };
  const Case cases[] = {
      {"the category button loads the category page", WindowEvent::CategoryButtonClicked, {"/g"}},
      {"a pick in the combo asks for its category's first page",
       WindowEvent::CategoryChosen,
       {list + "1"}},
      {"the previous page button asks for the page before",
       WindowEvent::PreviousPagePressed,
       {list + "1"}},
      {"the next page button asks for the page after", WindowEvent::NextPagePressed, {list + "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site().ClearRequests();
    ProgramState state;
    state.categories = {{1, "a"}, {2, "b"}};
    state.currentPage = 2;
    state.totalPages = 3;
    RecordingWindow window;
    window.comboEntries = {"a", "b"};
    window.selectedComboPosition = 1;
    HandleWindowEvent(Settings(), state, window, c.event);
    EXPECT_EQ(RequestedTargets(), c.targets);
    EXPECT_TRUE(window.messages.empty());
    // Only a pick rewrites the category label, and it takes the combo entry at the selected
    // position.
    if (c.event == WindowEvent::CategoryChosen) {
      EXPECT_EQ(window.labels[Label::CurrentCategory], "b");
    }
  }
}

TEST_F(EventsTest, StreamerDoubleClickLooksUpColumnThreeOfTheSelectedRow) {
  FillLists();
  struct Case {
    int selected;
    std::string target;
  };
  // Row 0 holds "100100" in column 3. With no selection the lookup falls back to /lpl, as an empty
  // edit box does.
  for (const Case& c : {Case{0, "/100100"}, Case{-1, "/lpl"}}) {
    SCOPED_TRACE(c.selected);
    site().ClearRequests();
    window_.selectedStreamerRow = c.selected;
    HandleWindowEvent(Settings(), state_, window_, WindowEvent::StreamerDoubleClicked);
    EXPECT_EQ(RequestedTargets(), std::vector<std::string>{c.target});
  }
  // The last lookup, of lpl, leaves its three sources in the window, and the first is the address
  // the demo site gives for that room at this origin.
  const std::string base = demo::ExpectedAlAddress(*demo::FindRoom("lpl"), site().Origin());
  ASSERT_EQ(window_.sourceRows.size(), 3u);
  EXPECT_EQ(window_.sourceRows[0][1], base);
}

}  // namespace
}  // namespace quillane
