// Recording from the window against the local site: 录制… on a row with the path a test gives
// instead of the dialog, the strip's line while it runs, 停止, the menu while it runs, lookups
// going on meanwhile, and closing the window while it records.

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "app/SettingsFile.h"
#include "gui/ReportView.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "support/TestFiles.h"
#include "text/CodePage.h"

namespace quillane::test {
namespace {

namespace fs = std::filesystem;

class WindowRecording : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    dir_ = support::TestFolder("window_recording_");
    fs::create_directories(dir_);
    window_ = std::make_unique<MainWindow>();
    session_ = std::make_unique<WindowSession>(*window_, Settings());
    session_->Recorder().SetFileChooser(
        [this](const std::string& suggested, bool mp4) -> std::optional<WindowRecorder::Choice> {
          suggestions_.push_back(suggested);
          offeredMp4_.push_back(mp4);
          if (!chosen_) return std::nullopt;
          return WindowRecorder::Choice{*chosen_, chooseMp4_};
        });
    session_->SetCloseQuestion([this] {
      ++questions_;
      return answer_;
    });
    window_->show();
  }

  void TearDown() override {
    session_.reset();
    window_.reset();
    fs::remove_all(dir_);
    LocalSiteTest::TearDown();
  }

  template <typename Widget = QWidget>
  Widget* Control(const char* name) {
    auto* widget = window_->findChild<Widget*>(U(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  void LookUp(const char* room) {
    Control<QLineEdit>("房间号")->setText(U(room));
    QTest::mouseClick(Control<QPushButton>("按钮1"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntilIdle(*session_));
  }

  // The menu of 源地址 on row `row`: the texts of its actions.
  QStringList OpenMenu(int row) {
    CloseMenus();
    auto* sources = Control<ReportView>("源地址");
    const QPoint point = sources->visualRect(sources->model()->index(row, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                            sources->viewport()->mapToGlobal(point));
    QApplication::sendEvent(sources->viewport(), &event);
    QStringList texts;
    if (QMenu* menu = Menu()) {
      for (QAction* action : menu->actions())
        texts << action->text();
    }
    return texts;
  }

  QMenu* Menu() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) return menu;
    }
    return nullptr;
  }

  void CloseMenus() {
    while (QMenu* menu = Menu())
      menu->close();
  }

  void Choose(int row, const char* text) {
    ASSERT_TRUE(OpenMenu(row).contains(U(text)));
    for (QAction* action : Menu()->actions()) {
      if (action->text() == U(text)) action->trigger();
    }
    CloseMenus();
  }

  QString Line() { return Control<QLabel>("录制状态")->text(); }

  // Waits until the strip says that something has been written.
  bool WaitForBytes() {
    return QTest::qWaitFor(
        [this] { return Line().startsWith(U("录制中")) && !Line().contains(U("  0 kB")); }, 15'000);
  }

  fs::path dir_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<WindowSession> session_;
  std::optional<std::string> chosen_;
  std::vector<std::string> suggestions_;
  bool chooseMp4_ = false;
  std::vector<bool> offeredMp4_;
  bool answer_ = true;
  int questions_ = 0;
};

TEST_F(WindowRecording, RecordsARowUntilStopped) {
  LookUp("100100");
  chosen_ = (dir_ / "show.flv").string();
  EXPECT_FALSE(Control<QPushButton>("停止录制")->isVisible());
  Choose(1, "录制…");
  ASSERT_EQ(suggestions_.size(), 1u);
  const fs::path suggested = suggestions_[0];
  EXPECT_EQ(suggested.filename().string().substr(0, 7), "100100-") << suggested;
  EXPECT_EQ(suggested.extension(), ".flv");
  EXPECT_EQ(suggested.filename().string().size(), std::string("100100-20261213-101500.flv").size());

  ASSERT_TRUE(WaitForBytes()) << Line().toStdString();
  // 录制中, the room, the quality of row 1, the size, the stream time, the reconnections.
  EXPECT_TRUE(Line().startsWith(
      U("录制中  100100  ") +
      QString::fromStdString(GbkToUtf8(window_->CellText(ListView::Sources, 1, 0)))))
      << Line().toStdString();
  EXPECT_TRUE(Line().endsWith(U("重连 0 次"))) << Line().toStdString();
  EXPECT_TRUE(Control<QPushButton>("停止录制")->isVisible());
  EXPECT_TRUE(OpenMenu(0).contains(U("停止录制")));
  EXPECT_FALSE(OpenMenu(0).contains(U("录制…"))) << "one recording at a time";
  CloseMenus();

  // Lookups go on meanwhile.
  LookUp("lpl");
  EXPECT_GT(window_->RowCount(ListView::Sources), 0);
  EXPECT_TRUE(session_->Recorder().Running());

  QTest::mouseClick(Control<QPushButton>("停止录制"), Qt::LeftButton);
  EXPECT_FALSE(session_->Recorder().Running());
  EXPECT_FALSE(Control<QPushButton>("停止录制")->isVisible());
  EXPECT_EQ(Line(), U("录制已结束（已停止）：show.flv"));
  EXPECT_FALSE(fs::exists(dir_ / "show.flv.part"));
  const support::Probe probe = support::ProbeFile(dir_ / "show.flv");
  ASSERT_TRUE(probe.ran);
  EXPECT_EQ(probe.format, "flv");
  EXPECT_GT(probe.duration, 0.0);
}

TEST_F(WindowRecording, TheMp4ChoiceMakesTheFileIntoMp4AndIsKept) {
  const fs::path settings = dir_ / "config" / "settings.json";
  session_->UseSettings(settings, false);
  LookUp("100100");
  chosen_ = (dir_ / "show.flv").string();
  chooseMp4_ = true;
  Choose(1, "录制…");
  ASSERT_TRUE(WaitForBytes()) << Line().toStdString();
  QTest::mouseClick(Control<QPushButton>("停止录制"), Qt::LeftButton);
  // The strip names the MP4 once it is made; the FLV is gone.
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return Line() == U("录制已结束（已停止）：show.mp4"); }, 15'000))
      << Line().toStdString();
  EXPECT_FALSE(fs::exists(dir_ / "show.flv"));
  const support::Probe probe = support::ProbeFile(dir_ / "show.mp4");
  ASSERT_TRUE(probe.ran);
  EXPECT_NE(probe.format.find("mp4"), std::string::npos) << probe.format;

  // The choice is kept for the next time, in the settings file, and 录制列表 shows it.
  EXPECT_EQ(ReadSettingsFile(settings.string()).settings.mp4AfterRecording, true);
  Choose(1, "录制…");
  ASSERT_EQ(offeredMp4_, (std::vector<bool>{false, true}));
  QTest::mouseClick(Control<QPushButton>("停止录制"), Qt::LeftButton);
  QTest::mouseClick(Control<QPushButton>("录制列表按钮"), Qt::LeftButton);
  ASSERT_NE(session_->WatchList(), nullptr);
  auto* box = session_->WatchList()->findChild<QCheckBox*>(U("录制结束后转为 MP4"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isChecked());
  box->setChecked(false);
  EXPECT_EQ(ReadSettingsFile(settings.string()).settings.mp4AfterRecording, false);
}

TEST_F(WindowRecording, ACancelledDialogRecordsNothing) {
  LookUp("100100");
  chosen_ = std::nullopt;
  Choose(0, "录制…");
  EXPECT_EQ(suggestions_.size(), 1u);
  EXPECT_FALSE(session_->Recorder().Running());
  EXPECT_EQ(Line(), QString());
}

TEST_F(WindowRecording, AFileThatCannotBeWrittenIsSaid) {
  LookUp("100100");
  std::ofstream(dir_ / "a-file") << "not a folder";
  chosen_ = (dir_ / "a-file" / "show.flv").string();
  Choose(0, "录制…");
  EXPECT_FALSE(session_->Recorder().Running());
  EXPECT_TRUE(Line().startsWith(U("无法写入文件："))) << Line().toStdString();
}

TEST_F(WindowRecording, ClosingWhileRecordingAsksFirst) {
  LookUp("100100");
  chosen_ = (dir_ / "closing.flv").string();
  Choose(0, "录制…");
  ASSERT_TRUE(WaitForBytes()) << Line().toStdString();

  answer_ = false;
  EXPECT_FALSE(window_->close()) << "No keeps the window open";
  EXPECT_EQ(questions_, 1);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(session_->Recorder().Running());

  answer_ = true;
  EXPECT_TRUE(window_->close());
  EXPECT_EQ(questions_, 2);
  EXPECT_FALSE(session_->Recorder().Running());
  EXPECT_FALSE(fs::exists(dir_ / "closing.flv.part"));
  const support::Probe probe = support::ProbeFile(dir_ / "closing.flv");
  ASSERT_TRUE(probe.ran) << "the file was finished before the window closed";
  EXPECT_EQ(probe.format, "flv");
}

TEST_F(WindowRecording, ClosingWithoutARecordingAsksNothing) {
  EXPECT_TRUE(window_->close());
  EXPECT_EQ(questions_, 0);
}

}  // namespace
}  // namespace quillane::test
