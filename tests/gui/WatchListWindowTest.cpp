// 录制列表 against the local site: opened from the strip under 源地址, a room added by number and
// from 主播列表's menu, its states as the watcher reports them (录制中, then 等待开播 when the
// room goes offline), 停止 and 删除, the saved list they change, a room added again while it
// records, and closing the main window while a watched room records.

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

#include "DemoClip.h"
#include "WindowFixture.h"
#include "gui/QtText.h"
#include "gui/ReportView.h"
#include "service/WatchList.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "text/CodePage.h"

namespace quillane::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// Each test starts with no saved watch list, a fresh MainWindow and a WindowSession on the local
// site's settings, and a close question that counts each time it is asked and answers yes.
class WatchListWindowTest : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    // The path is read once and the file is removed before the window exists, so a list left by an
    // earlier test is not watched when the session starts.
    listPath_ = *WatchListPath();
    fs::remove(listPath_);
    window_ = std::make_unique<MainWindow>();
    session_ = std::make_unique<WindowSession>(*window_, Settings());
    // Returning true lets a close go on. questions_ lets
    // ClosingWhileAWatchedRoomRecordsAsksAndFinishesIt check that exactly one question was asked.
    session_->SetCloseQuestion([this] {
      ++questions_;
      return true;
    });
    window_->show();
  }

  void TearDown() override {
    // The session goes before the window it was built on, the reverse of the order in SetUp; the
    // list file and the room scripts are cleared after both are gone.
    session_.reset();
    window_.reset();
    fs::remove(listPath_);
    site().ResetRoomScripts();
    LocalSiteTest::TearDown();
  }

  // Looks up a child by its UTF-8 object name. A missing one records a non-fatal failure naming it
  // and returns null, so the test goes on.
  template <typename Widget = QWidget>
  Widget* In(QWidget* parent, const char* name) {
    auto* widget = parent->findChild<Widget*>(U(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Clicks the strip's button, then expects the session to hold a visible list window. The &&
  // keeps a null list from being dereferenced after the first expectation fails.
  QWidget* OpenList() {
    QTest::mouseClick(In<QPushButton>(window_.get(), "录制列表按钮"), Qt::LeftButton);
    QWidget* list = session_->WatchList();
    EXPECT_NE(list, nullptr);
    EXPECT_TRUE(list && list->isVisible());
    return list;
  }

  ReportView* Rows(QWidget* list) { return In<ReportView>(list, "录制房间"); }

  // The cell of the room's row; empty when the room is not listed.
  QString Cell(QWidget* list, const char* room, int column) {
    ReportView* rows = Rows(list);
    for (int row = 0; row < rows->rowCount(); ++row) {
      // Column 0 holds the room number; the first row with that number answers.
      if (rows->CellText(row, 0) == U(room)) return rows->CellText(row, column);
    }
    return {};
  }

  // Column 2 is 状态, as the header check in the first test shows. The poll allows 20 s because the
  // watcher's states arrive from the network.
  bool WaitForState(QWidget* list, const char* room, const char* state) {
    return QTest::qWaitFor([&] { return Cell(list, room, 2) == U(state); }, 20'000);
  }

  // Selects the row by its column 0. When the room is not listed, the selection is left as it was.
  void Select(QWidget* list, const char* room) {
    ReportView* rows = Rows(list);
    for (int row = 0; row < rows->rowCount(); ++row) {
      if (rows->CellText(row, 0) == U(room)) rows->selectRow(row);
    }
  }

  // Types the number and clicks 添加, as a user would. Tests read the saved file right after this
  // returns, so the click writes the list before it returns.
  void Add(QWidget* list, const char* room) {
    In<QLineEdit>(list, "录制房间号")->setText(U(room));
    QTest::mouseClick(In<QPushButton>(list, "添加"), Qt::LeftButton);
  }

  // Reads the file at listPath_ afresh and keeps only the room numbers in file order, which is
  // what a console reading the same file would see.
  std::vector<std::string> SavedRooms() {
    std::vector<std::string> rooms;
    for (const WatchEntry& entry : ReadWatchList(listPath_).rooms)
      rooms.push_back(entry.room);
    return rooms;
  }

  fs::path listPath_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<WindowSession> session_;
  int questions_ = 0;
};

TEST_F(WatchListWindowTest, ARoomIsAddedRecordedAndEndsWithItsBroadcast) {
  demo::RoomScript script;
  // Going offline 3 s in ends the recording without any click, so the row must fall back from 录制中
  // to 等待开播 by itself.
  script.offlineAfter = seconds(3);
  site().ScriptRoom("wla", script);
  QWidget* list = OpenList();
  EXPECT_EQ(list->windowTitle(), U("录制列表"));
  EXPECT_EQ(Rows(list)->horizontalHeaderItem(2)->text(), U("状态"));
  Add(list, "wla");
  EXPECT_EQ(SavedRooms(), std::vector<std::string>{"wla"});
  // On failure the message prints the state the row actually shows.
  ASSERT_TRUE(WaitForState(list, "wla", "录制中")) << Cell(list, "wla", 2).toStdString();
  // Column 3 (文件) stays empty until the watcher names a file; the name then begins with the room
  // number and a dash.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Cell(list, "wla", 3).isEmpty(); }, 10'000));
  EXPECT_TRUE(Cell(list, "wla", 3).startsWith(U("wla-"))) << Cell(list, "wla", 3).toStdString();
  ASSERT_TRUE(WaitForState(list, "wla", "等待开播")) << "the broadcast ended";
  // The size of what was recorded, a few hundred kB of the demo stream.
  EXPECT_TRUE(QRegularExpression("^[1-9][0-9]* kB$|^[0-9]+\\.[0-9]{2} MB$")
                  .match(Cell(list, "wla", 4))
                  .hasMatch())
      << Cell(list, "wla", 4).toStdString();

  // The file is in the videos folder, finished.
  fs::path file;
  // Only wla is watched, so the last room the loop sees is wla's recording.
  for (const WatchedRoomView& room : session_->Watcher().Rooms())
    file = room.file;
  ASSERT_FALSE(file.empty());
  // No file with .part appended remains, so the recording was finished rather than left
  // half-written.
  EXPECT_FALSE(fs::exists(file.string() + ".part"));
  const support::Probe probe = support::ProbeFile(file);
  EXPECT_TRUE(probe.ran);
  EXPECT_EQ(probe.format, "flv");
  // The recording's whole folder is removed so later tests do not find it.
  fs::remove_all(file.parent_path());
}

TEST_F(WatchListWindowTest, StopAndRemove) {
  site().ScriptRoom("wlb", demo::RoomScript{});
  QWidget* list = OpenList();
  Add(list, "wlb");
  ASSERT_TRUE(WaitForState(list, "wlb", "录制中"));
  // Waits until bytes are on disk before stopping, so the stop has a file to finish. Rooms()[0] is
  // wlb, the only room.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return session_->Watcher().Rooms()[0].progress.bytes > 0; }, 10'000));
  Select(list, "wlb");
  QTest::mouseClick(In<QPushButton>(list, "停止"), Qt::LeftButton);
  // The window's thread waits for nothing: the row says so while the file is finished.
  EXPECT_EQ(Cell(list, "wlb", 2), U("正在停止"));
  ASSERT_TRUE(WaitForState(list, "wlb", "已停止"));
  QTest::qWait(300);  // reports that were under way do not bring it back
  EXPECT_EQ(Cell(list, "wlb", 2), U("已停止"));
  const fs::path file = session_->Watcher().Rooms()[0].file;
  // The finished file exists under its final name, with no .part left beside it.
  EXPECT_TRUE(fs::exists(file)) << "finished when stopped";
  EXPECT_FALSE(fs::exists(file.string() + ".part"));

  std::vector<fs::path> opened;
  // The folder opener is replaced so the click records the folder instead of launching anything.
  // opened is captured by reference and outlives the click.
  static_cast<WatchListWindow*>(list)->SetFolderOpener(
      [&](const fs::path& folder) { opened.push_back(folder); });
  QTest::mouseClick(In<QPushButton>(list, "打开所在文件夹"), Qt::LeftButton);
  // Exactly one folder is opened: the one holding wlb's recording.
  EXPECT_EQ(opened, std::vector<fs::path>{file.parent_path()});

  Select(list, "wlb");
  // 删除 takes away both the row and the room's entry in the saved file.
  QTest::mouseClick(In<QPushButton>(list, "删除"), Qt::LeftButton);
  EXPECT_EQ(Rows(list)->rowCount(), 0);
  EXPECT_TRUE(SavedRooms().empty());
  fs::remove_all(file.parent_path());
}

TEST_F(WatchListWindowTest, AStreamerRowIsAddedFromItsMenu) {
  auto* streamers = In<ReportView>(window_.get(), "主播列表");
  // The room number goes in column 3 of a new 主播列表 row. The menu is asked for at column 1's cell,
  // sent to the viewport as a right-click would be.
  const int row = window_->AppendRow(ListView::Streamers);
  window_->SetCell(ListView::Streamers, row, 3, "wlc");
  const QPoint point = streamers->visualRect(streamers->model()->index(row, 1)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                          streamers->viewport()->mapToGlobal(point));
  QApplication::sendEvent(streamers->viewport(), &event);
  QMenu* menu = nullptr;
  // This menu is not looked up by object name, so the last visible top-level QMenu is taken.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* m = qobject_cast<QMenu*>(widget); m && m->isVisible()) menu = m;
  }
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), U("加入录制列表"));
  // Triggering the action opens 录制列表 and adds the room from column 3. The room is also saved, as
  // the checks below show.
  menu->actions()[0]->trigger();
  menu->close();
  ASSERT_NE(session_->WatchList(), nullptr);
  EXPECT_TRUE(session_->WatchList()->isVisible());
  EXPECT_EQ(Cell(session_->WatchList(), "wlc", 0), U("wlc"));
  EXPECT_EQ(SavedRooms(), std::vector<std::string>{"wlc"});
}

// The console changes the saved list while the window is open: the window's own changes keep
// what the console wrote.
TEST_F(WatchListWindowTest, ChangesFromTheConsoleMeanwhileAreKept) {
  // The list window is open before the console writes. Its later changes must therefore start from
  // the file, not from what it held when it opened.
  QWidget* list = OpenList();
  ASSERT_EQ(WriteWatchList(listPath_, {{"wlf", "hd"}, {"wlh", ""}}), std::nullopt);
  Add(list, "wlg");
  Add(list, "wlh");
  // Adding wlh, which the console had already written, leaves it once and in its place, and wlg
  // goes at the end: wlf, wlh, wlg. wlf keeps its quality hd.
  const std::vector<WatchEntry> afterAdds = {{"wlf", "hd"}, {"wlh", ""}, {"wlg", ""}};
  EXPECT_EQ(ReadWatchList(listPath_).rooms, afterAdds);
  Select(list, "wlg");
  QTest::mouseClick(In<QPushButton>(list, "删除"), Qt::LeftButton);
  const std::vector<WatchEntry> afterRemove = {{"wlf", "hd"}, {"wlh", ""}};
  EXPECT_EQ(ReadWatchList(listPath_).rooms, afterRemove);
  // Stops any recordings the listed rooms started before TearDown destroys the session.
  session_->Watcher().StopAll();
}

TEST_F(WatchListWindowTest, ClosingWhileAWatchedRoomRecordsAsksAndFinishesIt) {
  site().ScriptRoom("wld", demo::RoomScript{});
  QWidget* list = OpenList();
  Add(list, "wld");
  ASSERT_TRUE(WaitForState(list, "wld", "录制中"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return session_->Watcher().Rooms()[0].progress.bytes > 0; }, 10'000));
  // The file is taken before the second Add so the test can show that the same recording goes on.
  const fs::path file = session_->Watcher().Rooms()[0].file;
  // Added again while it records: the same recording goes on, and closing still asks.
  Add(list, "wld");
  EXPECT_EQ(Rows(list)->rowCount(), 1);
  EXPECT_EQ(Cell(list, "wld", 2), U("录制中"));
  EXPECT_EQ(session_->Watcher().Rooms()[0].file, file);
  // close succeeds because the question answers yes. The count of 1 shows it was asked once,
  // although the room was added twice.
  EXPECT_TRUE(window_->close());
  EXPECT_EQ(questions_, 1);
  // By the time close returns, nothing records and the file is finished under its final name.
  EXPECT_FALSE(session_->Watcher().Recording());
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(file.string() + ".part"));
  fs::remove_all(file.parent_path());
}

TEST_F(WatchListWindowTest, TheSavedListIsWatchedWhenTheWindowOpens) {
  // The fixture's session and window are dropped first, so the list is on disk before any session
  // starts. The new session then watches wle without an Add.
  session_.reset();
  window_.reset();
  site().ScriptRoom("wle", demo::RoomScript{});
  ASSERT_EQ(WriteWatchList(listPath_, {{"wle", ""}}), std::nullopt);
  window_ = std::make_unique<MainWindow>();
  session_ = std::make_unique<WindowSession>(*window_, Settings());
  // Answers yes without counting, so later closes are not held up.
  session_->SetCloseQuestion([] { return true; });
  QWidget* list = OpenList();
  ASSERT_TRUE(WaitForState(list, "wle", "录制中"));
  session_->Watcher().StopAll();
  for (const WatchedRoomView& room : session_->Watcher().Rooms())
    fs::remove_all(room.file.parent_path());
}

// A saved room whose quality the room does not have records the first, and 状态 says so in the
// same words as the console.
TEST_F(WatchListWindowTest, ARoomWithoutItsQualityRecordsTheFirstAndSaysSo) {
  // Same start as the previous test: the list is saved with a quality of 蓝光, which the room's
  // script does not offer.
  session_.reset();
  window_.reset();
  site().ScriptRoom("wli", demo::RoomScript{});
  ASSERT_EQ(WriteWatchList(listPath_, {{"wli", "蓝光"}}), std::nullopt);
  window_ = std::make_unique<MainWindow>();
  session_ = std::make_unique<WindowSession>(*window_, Settings());
  session_->SetCloseQuestion([] { return true; });
  QWidget* list = OpenList();
  // The text is matched up to the words before the quality actually recorded, which the room
  // decides. The closing full-width parenthesis is checked separately.
  const QString said = U("录制中（画质 蓝光 不存在，录制 ");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(list, "wli", 2).startsWith(said); }, 20'000))
      << Cell(list, "wli", 2).toStdString();
  EXPECT_TRUE(Cell(list, "wli", 2).endsWith(U("）")));
  // Column 1 shows the quality that was asked for, not the one recorded.
  EXPECT_EQ(Cell(list, "wli", 1), U("蓝光")) << "the quality asked for stays listed";
  session_->Watcher().StopAll();
  for (const WatchedRoomView& room : session_->Watcher().Rooms())
    fs::remove_all(room.file.parent_path());
}

// A console adds and removes rooms while the window is open: 录制列表 follows within 2 s.
TEST_F(WatchListWindowTest, TheListFollowsWhatAConsoleChanges) {
  site().ScriptRoom("wlj", demo::RoomScript{});
  QWidget* list = OpenList();
  // UpdateWatchList is how a console changes the file. An empty problem means the change was
  // written.
  ASSERT_EQ(UpdateWatchList(listPath_,
                            [](std::vector<WatchEntry> rooms) {
                              return WithRoom(std::move(rooms), {"wlj", ""});
                            })
                .problem,
            "");
  // The 2 s bound is the one this test's comment promises for following a console's change.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Rows(list)->rowCount() == 1; }, 2'000))
      << "the console's room shows";
  EXPECT_EQ(Cell(list, "wlj", 0), U("wlj"));
  ASSERT_TRUE(WaitForState(list, "wlj", "录制中")) << "and is watched";
  // The result is not checked here; the row disappearing below is what shows the removal took
  // effect.
  UpdateWatchList(listPath_, [](std::vector<WatchEntry> rooms) {
    return WithoutRoom(std::move(rooms), "wlj");
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return Rows(list)->rowCount() == 0; }, 2'000))
      << "the room the console removed goes";
  session_->Watcher().StopAll();
  // After StopAll nothing records, so TearDown does not meet a running recording.
  EXPECT_FALSE(session_->Watcher().Recording());
}

TEST_F(WatchListWindowTest, AWatchedRoomsRecordingBecomesAnMp4WhenAsked) {
  demo::RoomScript script;
  // The broadcast ends 3 s in, so the conversion runs while the test waits for 等待开播.
  script.offlineAfter = seconds(3);
  site().ScriptRoom("wlm", script);
  QWidget* list = OpenList();
  Add(list, "wlm");
  ASSERT_TRUE(WaitForState(list, "wlm", "录制中"));
  // Chosen while the room records (as when the saved list is watched before the settings are
  // read): its part is made into MP4 all the same.
  In<QCheckBox>(list, "录制结束后转为 MP4")->setChecked(true);
  ASSERT_TRUE(WaitForState(list, "wlm", "等待开播")) << Cell(list, "wlm", 2).toStdString();
  // The 文件 column names the MP4 once it is made.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(list, "wlm", 3).endsWith(U(".mp4")); }, 10'000))
      << Cell(list, "wlm", 3).toStdString();
  const fs::path file = session_->Watcher().Rooms()[0].file;
  // Rooms()[0].file now names the MP4, not the FLV it was made from.
  EXPECT_EQ(file.extension(), ".mp4");
  // The .flv it was converted from is gone.
  EXPECT_FALSE(fs::exists(fs::path(file).replace_extension(".flv")));
  // Matched as a substring, so a format name that lists mp4 among others passes.
  EXPECT_NE(support::ProbeFile(file).format.find("mp4"), std::string::npos);
  fs::remove_all(file.parent_path());
}

TEST_F(WatchListWindowTest, FilesPickedAreRepairedAndWhatWasMendedIsShown) {
  // The folder is named after the process id, so runs at the same time each get their own.
  const fs::path folder = fs::path(testing::TempDir()) / ("wl_repair_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string_view clip = demo::DemoClip();
  // The damaged copy is the demo clip with a run of noise bytes inserted 200,000 bytes in;
  // page.flv holds HTML under an FLV name.
  std::string broken(clip.substr(0, 200'000));
  broken += std::string(777, '\x5A');
  broken += clip.substr(200'000);
  std::ofstream(folder / "broken.flv", std::ios::binary)
      .write(broken.data(), static_cast<std::streamsize>(broken.size()));
  std::ofstream(folder / "page.flv") << "<html></html>";

  auto* list = static_cast<WatchListWindow*>(OpenList());
  // The chooser is replaced so no file dialog opens; both files are repaired in one go.
  list->SetFilesChooser([&] {
    return std::vector<fs::path>{folder / "broken.flv", folder / "page.flv"};
  });
  std::vector<QString> reports;
  // The report shower collects the text instead of showing a box. The report comes later, so the
  // test polls up to 15 s for the first one.
  list->SetReportShower([&](const Text& report) { reports.push_back(ToQString(report)); });
  QTest::mouseClick(In<QPushButton>(list, "修复 FLV 文件…"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 15'000));
  const QString& report = reports.front();
  // The noise, and the rest of the tag it cut into, passed over in one place.
  EXPECT_TRUE(QRegularExpression(U("broken.flv：.*跳过无法读取的字节 [0-9]+ 个（1 处）"))
                  .match(report)
                  .hasMatch())
      << report.toStdString();
  EXPECT_TRUE(report.contains(U("写入 broken.repaired.flv"))) << report.toStdString();
  EXPECT_TRUE(report.contains(U("page.flv：无法修复（"))) << report.toStdString();
  // Once the report is out, the button can be pressed again.
  EXPECT_TRUE(In<QPushButton>(list, "修复 FLV 文件…")->isEnabled());
  // An empty result means the repaired copy decodes without errors.
  EXPECT_EQ(support::DecodeErrors(folder / "broken.repaired.flv"), "");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quillane::test
