// The menu of 源地址: on a row, copy its address, copy every row, play it; on the empty area, copy
// every row; no menu on an empty list. The player is the first of mpv, vlc, ffplay on PATH,
// started detached with the address as its one argument; a stand-in on PATH notes what it got.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "gui/ReportView.h"
#include "support/TestFiles.h"
#include "text/CodePage.h"

namespace quillane::test {
namespace {

class SourceMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<MainWindow>();
    ConnectionSettings settings;
    settings.origin = "https://127.0.0.1:1";
    session_ = std::make_unique<WindowSession>(*window_, settings);
    window_->show();
    dir_ = support::TestFolder("source_menu_");
    std::filesystem::create_directories(dir_);
    path_ = qgetenv("PATH");
  }

  void TearDown() override {
    qputenv("PATH", path_);
    session_.reset();
    window_.reset();
    std::filesystem::remove_all(dir_);
  }

  void Fill(const std::vector<std::pair<const char*, const char*>>& rows) {
    for (const auto& [quality, address] : rows) {
      const int row = window_->AppendRow(ListView::Sources);
      window_->SetCell(ListView::Sources, row, 0, Utf8ToGbk(quality));
      window_->SetCell(ListView::Sources, row, 1, address);
    }
  }

  ReportView* Sources() { return window_->findChild<ReportView*>(U("源地址")); }

  QPoint RowPoint(int row) {
    return Sources()->visualRect(Sources()->model()->index(row, 1)).center();
  }
  QPoint EmptyPoint() { return QPoint(40, Sources()->viewport()->height() - 10); }

  // Asks for the menu at the point of the list; the texts of its actions, empty when none shows.
  QStringList OpenMenu(QPoint point) {
    CloseMenu();
    QWidget* viewport = Sources()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QApplication::sendEvent(viewport, &event);
    QStringList texts;
    if (QMenu* menu = Menu()) {
      for (QAction* action : menu->actions())
        texts << action->text();
    }
    return texts;
  }

  QMenu* Menu() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* menu = qobject_cast<QMenu*>(widget);
          menu && menu->isVisible() && menu->objectName() == U("源地址菜单"))
        return menu;
    }
    return nullptr;
  }

  void Choose(const char* text) {
    QMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->text() == U(text)) {
        action->trigger();
        menu->close();
        return;
      }
    }
    FAIL() << "no action " << text;
  }

  void CloseMenu() {
    if (QMenu* menu = Menu()) menu->close();
  }

  QString Status() { return window_->findChild<QLabel*>(U("状态栏"))->text(); }

  // A stand-in player of that name in the test's folder, which the test makes the whole PATH (a
  // real player may be installed); it writes its arguments, one a line, into the folder's file
  // "arguments".
  void StandIn(const std::string& name) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                        << (dir_ / "arguments.part").string() << "'\n/bin/mv '"
                        << (dir_ / "arguments.part").string() << "' '"
                        << (dir_ / "arguments").string() << "'\n";
    chmod(path.c_str(), 0755);
  }

  std::string Arguments() {
    std::ifstream in(dir_ / "arguments");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<WindowSession> session_;
  std::filesystem::path dir_;
  QByteArray path_;
};

TEST_F(SourceMenu, OnARowItCopiesOneOrEveryRowOnTheEmptyAreaEveryRow) {
  Fill({{"蓝光4M", "https://a.example/1.flv?k=1"},
        {"超清", "https://a.example/1.flv?k=1&ratio=2000"}});
  EXPECT_EQ(OpenMenu(RowPoint(1)),
            (QStringList{U("复制地址"), U("复制全部"), U("用播放器播放"), U("录制…")}));
  EXPECT_EQ(Sources()->SelectedRow(), 1) << "the row under the pointer is the one acted on";
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  Choose("复制地址");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), U("https://a.example/1.flv?k=1&ratio=2000"));

  EXPECT_EQ(OpenMenu(EmptyPoint()), QStringList{U("复制全部")});
  Choose("复制全部");
  EXPECT_EQ(
      QGuiApplication::clipboard()->text(),
      U("蓝光4M\thttps://a.example/1.flv?k=1\n超清\thttps://a.example/1.flv?k=1&ratio=2000\n"));
}

TEST_F(SourceMenu, AnEmptyListHasNoMenu) {
  EXPECT_EQ(OpenMenu(EmptyPoint()), QStringList{});
  EXPECT_EQ(Menu(), nullptr);
}

TEST_F(SourceMenu, PlayStartsTheFirstPlayerOnThePathWithTheAddressAlone) {
  Fill({{"a", "https://a.example/x.flv?k=1&ratio=500"}, {"b", "https://b.example/y.flv"}});
  StandIn("vlc");
  StandIn("ffplay");
  qputenv("PATH", QByteArray::fromStdString(dir_.string()));
  OpenMenu(RowPoint(0));
  Choose("用播放器播放");
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return std::filesystem::exists(dir_ / "arguments"); }, 10'000));
  EXPECT_EQ(Arguments(), "https://a.example/x.flv?k=1&ratio=500\n");
  EXPECT_EQ(Status(), U("已交给播放器 vlc")) << "mpv is not there: vlc comes next";
}

TEST_F(SourceMenu, WithoutAPlayerTheStatusLineSaysSo) {
  Fill({{"a", "https://a.example/x.flv"}, {"b", "file:///etc/passwd"}});
  qputenv("PATH", QByteArray::fromStdString((dir_ / "empty").string()));
  OpenMenu(RowPoint(0));
  Choose("用播放器播放");
  EXPECT_EQ(Status(), U("未找到播放器（mpv、vlc、ffplay）"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box";

  // An address that is not http or https never reaches a player.
  StandIn("mpv");
  qputenv("PATH", QByteArray::fromStdString(dir_.string()));
  OpenMenu(RowPoint(1));
  Choose("用播放器播放");
  EXPECT_EQ(Status(), U("只有 http 或 https 地址能交给播放器"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "arguments"));
}

}  // namespace
}  // namespace quillane::test
