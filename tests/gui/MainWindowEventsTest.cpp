// Which user actions reach the handler, and when: the seven events of the controls, Enter in the
// edit box as the button, the paging labels on the press, the combo box on the user's pick only,
// the lists on a double-click anywhere in them, Ctrl+C in the addresses.

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "gui/ReportView.h"
#include "text/Literals.h"

namespace quillane::test {
namespace {

using MainWindowEvents = WindowFixture;
using Events = std::vector<WindowEvent>;

TEST_F(MainWindowEvents, EnterInTheEditBoxDoesWhatTheButtonDoes) {
  auto* edit = Control<QLineEdit>("房间号");
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "123");
  // Return and Enter each count as one press of the button, and neither changes the typed text.
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Enter);
  EXPECT_EQ(events_, (Events{WindowEvent::RoomButtonClicked, WindowEvent::RoomButtonClicked}));
  EXPECT_EQ(edit->text(), U("123"));
}

TEST_F(MainWindowEvents, CtrlCInTheAddressesIsTheCopyEventAndNotTheViewsOwnCopy) {
  auto* sources = Control<ReportView>("源地址");
  ASSERT_NE(sources, nullptr);
  sources->setFocus();
  // The copy keys on 源地址 become SourceCopyPressed; on 主播列表 the same keys raise no event at all.
  QTest::keySequence(sources, QKeySequence::Copy);
  EXPECT_EQ(events_, Events{WindowEvent::SourceCopyPressed});
  events_.clear();
  auto* streamers = Control<ReportView>("主播列表");
  streamers->setFocus();
  QTest::keySequence(streamers, QKeySequence::Copy);
  EXPECT_EQ(events_, Events{}) << "only the address list copies";
}

TEST_F(MainWindowEvents, ButtonsActOnTheClick) {
  struct Case {
    const char* name;
    WindowEvent event;
  };
  for (const Case& c : {Case{"按钮1", WindowEvent::RoomButtonClicked},
                        Case{"按钮2", WindowEvent::CategoryButtonClicked}}) {
    SCOPED_TRACE(c.name);
    events_.clear();
    auto* button = Control<QPushButton>(c.name);
    ASSERT_NE(button, nullptr);
    // The press alone raises nothing; the event comes with the release.
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(events_, Events{});
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(events_, Events{c.event});
  }
}

TEST_F(MainWindowEvents, PagingLabelsActOnThePressNotTheRelease) {
  struct Case {
    const char* name;
    WindowEvent event;
  };
  for (const Case& c : {Case{"上一页", WindowEvent::PreviousPagePressed},
                        Case{"下一页", WindowEvent::NextPagePressed}}) {
    SCOPED_TRACE(c.name);
    events_.clear();
    auto* label = Control<QLabel>(c.name);
    ASSERT_NE(label, nullptr);
    // A right-button press and release raise nothing on either label.
    QTest::mousePress(label, Qt::RightButton);
    QTest::mouseRelease(label, Qt::RightButton);
    EXPECT_EQ(events_, Events{}) << "only the left button acts";
    QTest::mousePress(label, Qt::LeftButton);
    EXPECT_EQ(events_, Events{c.event}) << "before the release";
    // Moving off before releasing cancels nothing and adds nothing.
    QTest::mouseMove(window_.get(), QPoint(5, 5));
    // The release goes to the window at (5,5), away from the label, and the event from the press
    // stays the only one.
    QTest::mouseRelease(window_.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(events_, Events{c.event});
  }
}

TEST_F(MainWindowEvents, FillingTheComboSelectsNothingAndTheUsersPickIsTheEvent) {
  auto* combo = Control<QComboBox>("组合框1");
  ASSERT_NE(combo, nullptr);
  for (const char* name : {"网游竞技", "单机热游", "娱乐天地"})
    window_->AppendComboEntry(Cp936(name));
  EXPECT_EQ(events_, Events{});
  EXPECT_EQ(window_->SelectedComboPosition(), -1);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(2), U("娱乐天地"));

  combo->setFocus();
  // Down from no selection picks position 0, and each pick by key raises one CategoryChosen.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(events_, Events{WindowEvent::CategoryChosen});
  EXPECT_EQ(window_->SelectedComboPosition(), 0);
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(events_, Events(2, WindowEvent::CategoryChosen));
  EXPECT_EQ(window_->SelectedComboPosition(), 1);

  // Entries added later keep the selection and raise no event.
  window_->AppendComboEntry(Cp936("手游休闲"));
  EXPECT_EQ(window_->SelectedComboPosition(), 1);
  EXPECT_EQ(events_.size(), 2u);
}

// Pairs each list's object name with its ListView and with the event its double-click raises;
// every MainWindowListEvents test loops over kLists.
struct ListCase {
  const char* name;
  ListView list;
  WindowEvent event;
};

const ListCase kLists[] = {
    {"主播列表", ListView::Streamers, WindowEvent::StreamerDoubleClicked},
    {"源地址", ListView::Sources, WindowEvent::SourceDoubleClicked},
};

class MainWindowListEvents : public WindowFixture {
 protected:
  // Fills the list with three rows and returns its view.
  ReportView* Fill(const ListCase& c) {
    // Rows are appended after any already present, and each gets "rowN" in column 0, so each call
    // adds three rows.
    for (int i = 0; i < 3; ++i) {
      const int row = window_->AppendRow(c.list);
      window_->SetCell(c.list, row, 0, "row" + std::to_string(row));
    }
    return Control<ReportView>(c.name);
  }

  static QPoint RowPoint(ReportView* view, int row) {
    // The centre of the row's first cell, in the viewport coordinates that visualRect gives.
    return view->visualRect(view->model()->index(row, 0)).center();
  }

  static QPoint EmptyPoint(ReportView* view) {
    // Halfway between the last row's bottom edge and the viewport's bottom, at x 20; it is used
    // only after Fill, so a last row exists.
    const int below = view->visualRect(view->model()->index(view->rowCount() - 1, 0)).bottom();
    return QPoint(20, (below + view->viewport()->height()) / 2);
  }

  // A real double-click arrives as press, release, double-click, release.
  static void DoubleClick(ReportView* view, QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    // The leading click supplies the press and release that come before a double-click, so the
    // selection changes before the double-click arrives.
    QTest::mouseClick(view->viewport(), button, {}, point);
    QTest::mouseDClick(view->viewport(), button, {}, point);
  }
};

TEST_F(MainWindowListEvents, DoubleClickOnARowSelectsItFirst) {
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.name);
    events_.clear();
    ReportView* view = Fill(c);
    ASSERT_NE(view, nullptr);
    // Row 1 is both selected and reported.
    DoubleClick(view, RowPoint(view, 1));
    EXPECT_EQ(events_, Events{c.event});
    EXPECT_EQ(window_->SelectedRow(c.list), 1);
  }
}

TEST_F(MainWindowListEvents, DoubleClickOnTheEmptyAreaLeavesNoRowSelected) {
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.name);
    events_.clear();
    ReportView* view = Fill(c);
    ASSERT_NE(view, nullptr);
    // Row 2 is selected first, so the double-click below can be seen to clear it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(view, 2));
    ASSERT_EQ(window_->SelectedRow(c.list), 2);
    const QPoint empty = EmptyPoint(view);
    // This makes sure the point lies below every row.
    ASSERT_FALSE(view->indexAt(empty).isValid());
    DoubleClick(view, empty);
    EXPECT_EQ(events_, Events{c.event});
    EXPECT_EQ(window_->SelectedRow(c.list), -1);
  }
}

TEST_F(MainWindowListEvents, DoubleClickInAnEmptyListIsReported) {
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.name);
    events_.clear();
    auto* view = Control<ReportView>(c.name);
    ASSERT_NE(view, nullptr);
    // With no rows, any point is empty area; the event still fires and no row is selected.
    DoubleClick(view, QPoint(30, 30));
    EXPECT_EQ(events_, Events{c.event});
    EXPECT_EQ(window_->SelectedRow(c.list), -1);
  }
}

TEST_F(MainWindowListEvents, OtherClicksAreNotDoubleClicks) {
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.name);
    events_.clear();
    ReportView* view = Fill(c);
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(view, 0));
    // Right-button double-clicks on a row and left double-clicks on the header both raise nothing.
    DoubleClick(view, RowPoint(view, 1), Qt::RightButton);
    QHeaderView* header = view->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, header->height() / 2));
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, header->height() / 2));
    EXPECT_EQ(events_, Events{});
    // A press on the header leaves the row selection alone.
    EXPECT_NE(window_->SelectedRow(c.list), -1);
  }
}

}  // namespace
}  // namespace quillane::test
