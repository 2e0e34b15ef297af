// The window as drawn: caption, outer size and place, and every control's kind, object name,
// place, size, text, colour, font and cursor.

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "WindowFixture.h"
#include "gui/PressLabel.h"
#include "gui/ReportView.h"

namespace quillane::test {
namespace {

using MainWindowLayout = WindowFixture;

TEST_F(MainWindowLayout, CaptionOuterSizeAndPlace) {
  // frameGeometry, checked next, includes the window frame, so 619 by 537 is the outer size with
  // its corner at (50,50).
  EXPECT_EQ(window_->windowTitle(), U("Quillane     By：Tevlar"));
  // 505 high for the lists and their controls, 32 more for the recording strip under 源地址.
  EXPECT_EQ(window_->frameGeometry(), QRect(50, 50, 619, 505 + 32));
}

// The class each control must have; PressLabel is listed apart from Label because it is a QLabel
// too.
enum class Kind { Label, PressLabel, Edit, Button, Combo, Report };

// place is the geometry inside the window; text is compared after conversion with U.
struct ControlCase {
  const char* name;
  Kind kind;
  QRect place;
  const char* text;
};

TEST_F(MainWindowLayout, EveryControlHasItsKindPlaceAndText) {
  const ControlCase cases[] = {
      {"标签1", Kind::Label, {6, 11, 48, 24}, "房间号:"},
      {"房间号", Kind::Edit, {63, 12, 128, 24}, ""},
      {"按钮1", Kind::Button, {198, 7, 80, 32}, "获取"},
      {"标签2", Kind::Label, {336, 14, 40, 24}, "分类:"},
      {"组合框1", Kind::Combo, {384, 14, 120, 20}, ""},
      {"按钮2", Kind::Button, {512, 6, 80, 32}, "获取分类"},
      {"标签3", Kind::Label, {280, 48, 80, 24}, "当前分类:"},
      {"标签4", Kind::Label, {360, 47, 144, 24}, ""},
      {"主播列表", Kind::Report, {8, 75, 603, 162}, ""},
      {"上一页", Kind::PressLabel, {364, 242, 64, 22}, "上一页"},
      {"当前页", Kind::Label, {444, 248, 16, 16}, ""},
      {"总页数", Kind::Label, {462, 248, 26, 16}, ""},
      {"下一页", Kind::PressLabel, {510, 242, 64, 22}, "下一页"},
      {"源地址", Kind::Report, {5, 275, 603, 186}, ""},
      // The status line, in the strip left of 上一页 between the two lists.
      {"状态栏", Kind::Label, {8, 240, 348, 32}, ""},
      // The recording's line, in the strip under 源地址 (its 停止 shows only while it records).
      {"录制状态", Kind::Label, {8, 466, 420, 24}, ""},
      {"录制列表按钮", Kind::Button, {512, 464, 96, 28}, "录制列表"},
  };
  // Each control must be a direct child of the window, so its geometry is in window coordinates,
  // and it must be visible.
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* widget = Control(c.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), window_.get());
    EXPECT_EQ(widget->geometry(), c.place);
    EXPECT_TRUE(widget->isVisible());
    switch (c.kind) {
      case Kind::Label:
      case Kind::PressLabel: {
        auto* label = qobject_cast<QLabel*>(widget);
        ASSERT_NE(label, nullptr);
        // The cast to QLabel succeeds for both kinds, so this check tells them apart: only the
        // paging labels are PressLabels.
        EXPECT_EQ(qobject_cast<PressLabel*>(widget) != nullptr, c.kind == Kind::PressLabel);
        EXPECT_EQ(label->text(), U(c.text));
        // Labels show plain text, never rich text, and paint no background of their own.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_FALSE(label->autoFillBackground());
        break;
      }
      case Kind::Edit: {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), U(c.text));
        EXPECT_FALSE(edit->isReadOnly());
        break;
      }
      case Kind::Button: {
        auto* button = qobject_cast<QPushButton*>(widget);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), U(c.text));
        // Enter in the edit box must not reach a default button.
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
        break;
      }
      case Kind::Combo: {
        auto* combo = qobject_cast<QComboBox*>(widget);
        ASSERT_NE(combo, nullptr);
        // The combo can't be typed into, and it starts with no entries and no current index.
        EXPECT_FALSE(combo->isEditable());
        EXPECT_EQ(combo->count(), 0);
        EXPECT_EQ(combo->currentIndex(), -1);
        break;
      }
      case Kind::Report: {
        auto* view = qobject_cast<ReportView*>(widget);
        ASSERT_NE(view, nullptr);
        // Both lists start with no rows.
        EXPECT_EQ(view->rowCount(), 0);
        break;
      }
    }
  }
}

// A label's expected text colour, its bold pixel size, and whether it shows the pointing-hand
// cursor.
struct LookCase {
  const char* name;
  QColor colour;
  int boldPixels;  // 0: the default font, not bold
  bool handCursor;
};

TEST_F(MainWindowLayout, LabelsHaveTheirColoursFontsAndCursors) {
  const QColor black(0, 0, 0), red(255, 0, 0), blue(0, 0, 255), grey(128, 128, 128);
  const LookCase cases[] = {
      {"标签1", black, 0, false},  {"标签2", black, 0, false}, {"标签3", red, 16, false},
      {"标签4", red, 16, false},   {"上一页", blue, 14, true}, {"当前页", red, 14, false},
      {"总页数", grey, 14, false}, {"下一页", blue, 14, true}, {"状态栏", grey, 0, false},
  };
  // A default-constructed QFont gives the default size that the non-bold labels are compared with.
  const QFont defaultFont;
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* label = Control<QLabel>(c.name);
    ASSERT_NE(label, nullptr);
    // Colours are read from the WindowText role of the label's palette.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), c.colour);
    EXPECT_EQ(label->font().bold(), c.boldPixels > 0);
    if (c.boldPixels > 0) {
      // Bold labels use a pixel size: 16 for 标签3 and 标签4, and 14 for the page labels.
      EXPECT_EQ(label->font().pixelSize(), c.boldPixels);
      // The bold face itself has the Chinese glyphs, without relying on fallback fonts.
      const QFontMetrics metrics(label->font());
      for (const char32_t ch : {U'当', U'前', U'分', U'类', U'上', U'下', U'页'}) {
        EXPECT_TRUE(metrics.inFontUcs4(ch)) << label->font().family().toStdString();
      }
    } else {
      EXPECT_EQ(label->font().pointSizeF(), defaultFont.pointSizeF());
    }
    // Only 上一页 and 下一页 show the pointing hand.
    EXPECT_EQ(label->cursor().shape(), c.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
}

struct ReportCase {
  const char* name;
  // The header text and the width in pixels of each column, in order.
  std::vector<std::pair<const char*, int>> columns;
};

TEST_F(MainWindowLayout, ListViewsAreReportViewsWithTheirColumns) {
  const ReportCase cases[] = {
      {"主播列表", {{"主播", 100}, {"直播标题", 280}, {"在线人数", 80}, {"房间号", 80}}},
      {"源地址", {{"画质", 60}, {"地址", 530}}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* view = Control<ReportView>(c.name);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->columnCount(), static_cast<int>(c.columns.size()));
    for (int i = 0; i < view->columnCount(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(view->horizontalHeaderItem(i)->text(), U(c.columns[std::size_t(i)].first));
      EXPECT_EQ(view->columnWidth(i), c.columns[std::size_t(i)].second);
    }
    EXPECT_TRUE(view->horizontalHeader()->isVisible());
    EXPECT_TRUE(view->horizontalHeader()->sectionsClickable());
    EXPECT_TRUE(view->horizontalHeader()->sectionsMovable());
    // Only the horizontal part of the alignment is compared, so vertical flags do not matter.
    EXPECT_EQ(view->horizontalHeader()->defaultAlignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    EXPECT_FALSE(view->verticalHeader()->isVisible());
    EXPECT_TRUE(view->showGrid());
    // A click selects a whole row, one row at a time; cells can't be edited, and the view does not
    // sort.
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(view->isSortingEnabled());
  }
}

}  // namespace
}  // namespace quillane::test
