// The window's Chinese texts render as characters: every character, drawn alone in the font its
// control uses, gives a picture of its own. A missing CJK font shows every one of them as the
// same box (or nothing), which this catches.

#include <QAbstractButton>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <map>
#include <set>

#include "WindowFixture.h"

namespace quillane::test {
namespace {

QImage Draw(const QFont& font, QChar character) {
  QImage image(48, 48, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(image.rect(), Qt::AlignCenter, QString(character));
  return image;
}

bool IsBlank(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != QColor(Qt::white).rgb()) return false;
    }
  }
  return true;
}

// Every text the window shows in Chinese, with the font it is drawn in.
std::vector<std::pair<QString, QFont>> ChineseTexts(QWidget& window) {
  std::vector<std::pair<QString, QFont>> texts;
  texts.emplace_back(window.windowTitle(), window.font());
  for (auto* label : window.findChildren<QLabel*>())
    texts.emplace_back(label->text(), label->font());
  for (auto* button : window.findChildren<QAbstractButton*>()) {
    texts.emplace_back(button->text(), button->font());
  }
  for (auto* view : window.findChildren<QTableWidget*>()) {
    for (int i = 0; i < view->columnCount(); ++i) {
      texts.emplace_back(view->horizontalHeaderItem(i)->text(), view->horizontalHeader()->font());
    }
  }
  return texts;
}

using ChineseGlyphs = WindowFixture;

TEST_F(ChineseGlyphs, EveryCharacterOfTheWindowDrawsAsItsOwnGlyph) {
  std::size_t checked = 0;
  for (const auto& [text, font] : ChineseTexts(*window_)) {
    SCOPED_TRACE(text.toStdString());
    std::map<QChar, QImage> drawn;
    for (const QChar character : text) {
      if (character.script() != QChar::Script_Han) continue;
      drawn.emplace(character, Draw(font, character));
    }
    for (auto first = drawn.begin(); first != drawn.end(); ++first) {
      EXPECT_FALSE(IsBlank(first->second)) << QString(first->first).toStdString();
      for (auto second = std::next(first); second != drawn.end(); ++second) {
        EXPECT_NE(first->second, second->second) << QString(first->first).toStdString() << " and "
                                                 << QString(second->first).toStdString()
                                                 << " look the same: no font with Chinese glyphs";
      }
    }
    checked += drawn.size();
  }
  EXPECT_GT(checked, 20u) << "the window's Chinese texts were not found";
}

}  // namespace
}  // namespace quillane::test
