// What the window shows after a room lookup and a category load, run from the window's events
// against the local site: which rows are replaced or kept, which message box, the combo box and
// the category lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DirectoryPages.h"
#include "PlayerConfig.h"
#include "SiteContent.h"
#include "app/Events.h"
#include "support/CategoryLists.h"
#include "support/LocalSite.h"
#include "support/RecordingWindow.h"
#include "support/ServedPages.h"
#include "text/Literals.h"

namespace quillane {
namespace {

using support::LocalSite;
using support::RefusingOrigin;
using support::ServePage;

using Rows = std::vector<RecordingWindow::Row>;

// Runs the window's events through HandleWindowEvent against the local site. One ProgramState and
// one RecordingWindow live for the whole test, so a second lookup or load sees what the first one
// left behind.
class RoomAndCategoryEventsTest : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    // The base fixture's setup runs before the earlier rows are seeded, so every test starts from
    // the base's ready site.
    LocalSiteTest::SetUp();
    // Rows of an earlier lookup, to see whether a lookup leaves or replaces them.
    window.sourceRows = {{"old", "http://old.example.com/x.flv"}};
  }

  // The room reaches the handler only through window.roomEditText. The text is set first, and then
  // the button event is fired, as a click would do it.
  void LookUp(const Text& room) {
    window.roomEditText = room;
    HandleWindowEvent(Settings(), state, window, WindowEvent::RoomButtonClicked);
  }

  // Results land in state.categories and window.comboEntries; a failure lands in window.messages.
  void LoadCategories() {
    HandleWindowEvent(Settings(), state, window, WindowEvent::CategoryButtonClicked);
  }

  // Kept across calls within one test. This lets ASecondLoadReplacesRatherThanAppends and
  // AFailedReloadEmptiesTheCombo compare one load with the next.
  ProgramState state;
  RecordingWindow window;
};

// A refused connection empties the rows but shows no message box. The same failure during a
// category load does show one (see AnUnreachableSiteShowsTheCategoryFailureMessage).
TEST_F(RoomAndCategoryEventsTest, UnreachableSiteClearsTheRowsWithoutAMessage) {
  Settings().origin = RefusingOrigin();
  LookUp("100100");
  EXPECT_TRUE(window.messages.empty());
  EXPECT_TRUE(window.sourceRows.empty());
}

TEST_F(RoomAndCategoryEventsTest, AControlCharacterInTheRoomTextClearsTheRows) {
  // The CR LF would start a new header line in a request. The lookup is refused before anything is
  // sent, and the rows are still cleared.
  LookUp("1\r\nX-Injected: yes");
  EXPECT_TRUE(LocalSite().Requests().empty());
  EXPECT_TRUE(window.messages.empty());
  EXPECT_TRUE(window.sourceRows.empty());
}

TEST_F(RoomAndCategoryEventsTest, AnErrorPageWithoutConfigurationClearsTheRows) {
  // The 404 page holds no player configuration. It is treated like any page without one: the rows
  // are cleared and no message is shown.
  LocalSite().Route("", "/gone", [](const demo::DemoRequest&) {
    return demo::HtmlResponse(404, "<html>not found</html>");
  });
  LookUp("gone");
  EXPECT_TRUE(window.messages.empty());
  EXPECT_TRUE(window.sourceRows.empty());
}

// Replay and offline are outcomes the user must see. Each shows exactly one message and leaves the
// earlier lookup's rows untouched.
TEST_F(RoomAndCategoryEventsTest, BroadcastStatesShowTheirMessageAndKeepTheRows) {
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
    // Only the messages are reset between cases, not the rows. The second case therefore also
    // checks that the rows survive two lookups in a row.
    window.messages.clear();
    LookUp(c.room);
    ASSERT_EQ(window.messages.size(), 1u);
    // Messages are compared in code page 936, the window's text form.
    EXPECT_EQ(window.messages[0], Cp936(c.message));
    EXPECT_EQ(window.sourceRows, (Rows{{"old", "http://old.example.com/x.flv"}}));
  }
}

// Compares against fixed bytes instead of Cp936, so a change in the conversion itself shows up
// here, not only a change in the message.
TEST_F(RoomAndCategoryEventsTest, MessagesArePinnedBytes) {
  LookUp("300300");
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0], "\xB7\xBF\xBC\xE4\xB5\xB1\xC7\xB0\xCE\xB4\xBF\xAA\xB2\xA5");
}

TEST_F(RoomAndCategoryEventsTest, ASecondLookupReplacesEveryRow) {
  LookUp("100100");
  // The expected address comes from the demo room's data and the local site's origin.
  const std::string al = demo::ExpectedAlAddress(*demo::FindRoom("100100"), LocalSite().Origin());
  EXPECT_EQ(window.sourceRows, (Rows{{Cp936("蓝光4M"), al},
                                     {Cp936("超清"), al + "&ratio=2000"},
                                     {Cp936("流畅"), al + "&ratio=500"}}));
  // This configuration has one variant with only a name. It yields one row with an empty address,
  // and none of the first lookup's three rows remain.
  ServePage("/one",
            "<script>var hyPlayerConfig = "
            "{\"stream\":{\"vMultiStreamInfo\":[{\"sDisplayName\":\"x\"}]}};</script>");
  LookUp("one");
  EXPECT_EQ(window.sourceRows, (Rows{{"x", ""}}));
}

// Unlike a failed room lookup, a failed category load shows a message. It also clears both the
// combo box and state.categories.
TEST_F(RoomAndCategoryEventsTest, AnUnreachableSiteShowsTheCategoryFailureMessage) {
  Settings().origin = RefusingOrigin();
  LoadCategories();
  ASSERT_EQ(window.messages.size(), 1u);
  // "分类解析失败!请检查网络连接状况" in code page 936.
  EXPECT_EQ(window.messages[0],
            "\xB7\xD6\xC0\xE0\xBD\xE2\xCE\xF6\xCA\xA7\xB0\xDC!\xC7\xEB\xBC\xEC\xB2\xE9\xCD\xF8"
            "\xC2\xE7\xC1\xAC\xBD\xD3\xD7\xB4\xBF\xF6");
  EXPECT_TRUE(window.comboEntries.empty());
  EXPECT_TRUE(state.categories.empty());
}

TEST_F(RoomAndCategoryEventsTest, TheSitesCategoriesFillTheListsAndTheCombo) {
  LoadCategories();
  std::vector<std::int64_t> ids;
  std::vector<Text> names;
  for (const auto& category : demo::DemoCategories()) {
    // Only entries of form Listed are expected; the lists keep the site's order, and each gid is
    // read as a 64-bit number.
    if (category.form != demo::EntryForm::Listed) continue;
    ids.push_back(std::stoll(category.gid));
    names.push_back(Cp936(category.name));
  }
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(support::CategoryIds(state.categories), ids);
  EXPECT_EQ(support::CategoryNames(state.categories), names);
  EXPECT_EQ(window.comboEntries, names);
  // After a load no combo entry is selected (-1).
  EXPECT_EQ(window.SelectedComboPosition(), -1);
}

TEST_F(RoomAndCategoryEventsTest, ASecondLoadReplacesRatherThanAppends) {
  LoadCategories();
  window.selectedComboPosition = 2;
  LoadCategories();
  // The demo site lists 7 categories; a second load that appended would give 14.
  EXPECT_EQ(state.categories.size(), 7u);
  EXPECT_EQ(window.comboEntries, support::CategoryNames(state.categories));
  // The selection made between the loads is reset by the second load.
  EXPECT_EQ(window.SelectedComboPosition(), -1);
}

// A failed reload does not keep the first load's categories: the combo box and the state are both
// emptied.
TEST_F(RoomAndCategoryEventsTest, AFailedReloadEmptiesTheCombo) {
  LoadCategories();
  Settings().origin = RefusingOrigin();
  LoadCategories();
  EXPECT_EQ(window.messages.size(), 1u);
  EXPECT_TRUE(window.comboEntries.empty());
  EXPECT_TRUE(state.categories.empty());
}

TEST_F(RoomAndCategoryEventsTest, APageWithoutEntriesShowsTheFailureMessage) {
  // The list block is there but holds no entries. This gets the same single message as an
  // unreachable site.
  ServePage("/g", "<html><ul class=\"game-list clearfix\"><li>nothing</li></ul></html>");
  LoadCategories();
  EXPECT_EQ(window.messages.size(), 1u);
  EXPECT_TRUE(window.comboEntries.empty());
}

}  // namespace
}  // namespace quillane
