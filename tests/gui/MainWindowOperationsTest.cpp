// The window operations the core calls, on the real window: texts cross from code page 936 to
// Qt and back unchanged, cells outside the list are empty, labels never render markup, the
// message box has its one form, the clipboard gets exactly the text.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "MessageBoxCloser.h"
#include "WindowFixture.h"
#include "gui/ReportView.h"
#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane::test {
namespace {

using MainWindowOperations = WindowFixture;

TEST_F(MainWindowOperations, CellsOutsideTheListReadEmptyAndIgnoreWrites) {
  // Sources gets one row, row 0, with "x" in column 1; column 0 is never written.
  const int row = window_->AppendRow(ListView::Sources);
  window_->SetCell(ListView::Sources, row, 1, "x");
  struct Case {
    int row;
    int column;
  };
  // Each case lies outside the one row and two columns: row -1, row 1, column 2 and column -1.
  // Writes there are dropped, and reads give "".
  for (const Case& c : {Case{-1, 0}, Case{-1, 1}, Case{1, 0}, Case{0, 2}, Case{0, -1}}) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    window_->SetCell(ListView::Sources, c.row, c.column, "written");
    EXPECT_EQ(window_->CellText(ListView::Sources, c.row, c.column), "");
  }
  // The stray writes added no row and left the written cell alone.
  EXPECT_EQ(Control<ReportView>("源地址")->rowCount(), 1);
  EXPECT_EQ(window_->CellText(ListView::Sources, 0, 1), "x");
  EXPECT_EQ(window_->CellText(ListView::Sources, 0, 0), "");
}

TEST_F(MainWindowOperations, RowsAreAppendedAtTheEndAndKeepTheirTexts) {
  const Text chinese = Cp936("超清");
  const Text address = "https://127.0.0.1:8443/src/a b.flv?wsSecret=1&t=2";
  const Text markup = "<b>bold</b> &amp;";
  EXPECT_EQ(window_->AppendRow(ListView::Sources), 0);
  EXPECT_EQ(window_->AppendRow(ListView::Sources), 1);
  window_->SetCell(ListView::Sources, 1, 0, chinese);
  window_->SetCell(ListView::Sources, 1, 1, address);
  // Markup is stored as text and read back unchanged.
  window_->SetCell(ListView::Sources, 0, 1, markup);
  auto* view = Control<ReportView>("源地址");
  ASSERT_NE(view, nullptr);
  // The view holds the Unicode form, while CellText returns the same code page 936 bytes it was
  // given.
  EXPECT_EQ(view->item(1, 0)->text(), U("超清"));
  EXPECT_EQ(window_->CellText(ListView::Sources, 1, 0), chinese);
  EXPECT_EQ(window_->CellText(ListView::Sources, 1, 1), address);
  EXPECT_EQ(window_->CellText(ListView::Sources, 0, 1), markup);
  EXPECT_EQ(window_->CellText(ListView::Streamers, 0, 0), "") << "the other list is untouched";

  // Clearing the rows also drops the selection, and numbering starts again at 0.
  window_->DeleteAllRows(ListView::Sources);
  EXPECT_EQ(view->rowCount(), 0);
  EXPECT_EQ(window_->SelectedRow(ListView::Sources), -1);
  EXPECT_EQ(window_->AppendRow(ListView::Sources), 0);
}

TEST_F(MainWindowOperations, SelectedRowFollowsTheClick) {
  for (int i = 0; i < 4; ++i)
    window_->AppendRow(ListView::Streamers);
  auto* view = Control<ReportView>("主播列表");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(window_->SelectedRow(ListView::Streamers), -1);
  // Clicking column 2 of row 3 selects row 3, since selection covers whole rows; the other list
  // stays unselected.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(3, 2)).center());
  EXPECT_EQ(window_->SelectedRow(ListView::Streamers), 3);
  EXPECT_EQ(window_->SelectedRow(ListView::Sources), -1);
}

TEST_F(MainWindowOperations, LabelsShowTextsAsTheyAre) {
  struct Case {
    Label label;
    const char* name;
  };
  // Each pair is the text written and the text shown; markup and a leading slash appear as written
  // because the labels use plain text.
  const std::pair<Text, QString> texts[] = {
      {Cp936("英雄联盟"), U("英雄联盟")}, {"<i>12</i>", U("<i>12</i>")}, {"/7", U("/7")}};
  const Case cases[] = {{Label::CurrentCategory, "标签4"},
                        {Label::CurrentPage, "当前页"},
                        {Label::TotalPages, "总页数"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* label = Control<QLabel>(c.name);
    ASSERT_NE(label, nullptr);
    for (const auto& [text, shown] : texts) {
      window_->SetLabelText(c.label, text);
      EXPECT_EQ(label->text(), shown);
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
  }
}

TEST_F(MainWindowOperations, ComboEntriesKeepTheirOrderAndClear) {
  auto* combo = Control<QComboBox>("组合框1");
  ASSERT_NE(combo, nullptr);
  // Duplicate names are kept as separate entries, in the order they were added.
  for (const char* name : {"王者荣耀", "英雄联盟", "<b>Dota</b>", "王者荣耀"}) {
    window_->AppendComboEntry(Cp936(name));
  }
  ASSERT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(0), U("王者荣耀"));
  EXPECT_EQ(combo->itemText(2), U("<b>Dota</b>"));
  EXPECT_EQ(combo->itemText(3), U("王者荣耀"));
  EXPECT_EQ(window_->SelectedComboPosition(), -1);
  // Clearing leaves no selection, and neither filling nor clearing raises a window event.
  window_->ClearCombo();
  EXPECT_EQ(combo->count(), 0);
  EXPECT_EQ(window_->SelectedComboPosition(), -1);
  EXPECT_EQ(events_, std::vector<WindowEvent>{});
}

TEST_F(MainWindowOperations, EditBoxTextComesBackExactly) {
  auto* edit = Control<QLineEdit>("房间号");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(window_->RoomEditText(), "");
  // Spaces typed inside and around the digits come back as they were.
  QTest::keyClicks(edit, " 12 3 ");
  EXPECT_EQ(window_->RoomEditText(), " 12 3 ");
  edit->setText(U("房间€"));
  // Set as Unicode, the text reads back in its code page 936 form.
  EXPECT_EQ(window_->RoomEditText(), Cp936("房间€"));
  edit->setText(U("a😀b"));  // no code page 936 character for it
  // The emoji, a single character, is replaced by one '?'.
  EXPECT_EQ(window_->RoomEditText(), "a?b");
}

TEST_F(MainWindowOperations, MessageBoxHasTheErrorIconOneButtonAndTheCaption) {
  // Records each message box shown; the last check confirms that none stays open.
  MessageBoxCloser closer;
  window_->ShowMessage(Cp936("房间当前未开播"));
  window_->ShowMessage("<b>not markup</b>");
  ASSERT_EQ(closer.Seen().size(), 2u);
  // Every box has the critical icon and only OK. Each is application modal, has no owner window,
  // and uses plain text, so markup shows as written.
  for (const SeenMessageBox& seen : closer.Seen()) {
    EXPECT_EQ(seen.caption, U("信息："));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_TRUE(seen.applicationModal);
    EXPECT_FALSE(seen.hasOwner);
    EXPECT_EQ(seen.textFormat, Qt::PlainText);
  }
  EXPECT_EQ(closer.Seen()[0].text, U("房间当前未开播"));
  EXPECT_EQ(closer.Seen()[1].text, U("<b>not markup</b>"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "closed again";
}

TEST_F(MainWindowOperations, ClipboardGetsExactlyTheText) {
  // These include quotes, a trailing space and an empty text; each is converted with GbkToWide for
  // the comparison.
  const Text texts[] = {"https://127.0.0.1/src/x.flv?a=1&b=\"2\"", Cp936("地址 "), ""};
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  for (const Text& text : texts) {
    SCOPED_TRACE(text);
    window_->SetClipboardText(text);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdU16String(GbkToWide(text)));
  }
  // The empty text replaced "before", so the clipboard ends empty.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST(MainWindowStart, EveryWindowStartsEmpty) {
  // A first window is filled, then closed; the next one (a restart) has none of it.
  {
    // The first window is destroyed at the end of this block.
    MainWindow first;
    first.AppendComboEntry("a");
    first.SetLabelText(Label::CurrentPage, "3");
    first.AppendRow(ListView::Sources);
    first.show();
    first.close();
  }
  // Nothing from the first window carries over: the combo, labels, lists and edit box all start
  // empty.
  MainWindow window;
  window.show();
  EXPECT_EQ(window.findChild<QComboBox*>(U("组合框1"))->count(), 0);
  for (const char* name : {"标签4", "当前页", "总页数"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(window.findChild<QLabel*>(U(name))->text(), QString());
  }
  for (const char* name : {"主播列表", "源地址"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(window.findChild<ReportView*>(U(name))->rowCount(), 0);
  }
  EXPECT_EQ(window.RoomEditText(), "");
}

}  // namespace
}  // namespace quillane::test
