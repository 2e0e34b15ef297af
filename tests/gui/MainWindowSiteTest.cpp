// The whole window against the local site: the real MainWindow and the session behind it, its
// events run through the event table into the lookups on the worker, the site answering over
// HTTPS on 127.0.0.1. Every action that reaches the network waits until the window is idle.

#include <unistd.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "MessageBoxCloser.h"
#include "PlayerConfig.h"
#include "SiteContent.h"
#include "WindowFixture.h"
#include "gui/MainWindow.h"
#include "gui/ReportView.h"
#include "gui/WindowCommandLine.h"
#include "support/CategoryLists.h"
#include "support/LocalSite.h"
#include "text/CodePage.h"

namespace quillane::test {
namespace {

// Each test gets a fresh window and session on the local site; the site's request log starts
// empty, so RequestedTargets() shows only what the test caused.
class MainWindowOnSite : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    window_ = std::make_unique<MainWindow>();
    // The session is built on the window it drives, so it is made after the window and, in
    // TearDown, destroyed before it.
    session_ = std::make_unique<WindowSession>(*window_, Settings());
    window_->show();
  }

  void TearDown() override {
    session_.reset();
    window_.reset();
    LocalSiteTest::TearDown();
  }

  // A session that never goes idle is recorded as a non-fatal failure, so the test goes on and its
  // later checks report what state was left.
  void Idle() { EXPECT_TRUE(WaitUntilIdle(*session_)); }

  void Click(const char* button) {
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
    Idle();
  }

  // Controls are found by their object names, which are Chinese; a missing one fails the test with
  // that name in the message.
  template <typename Widget = QWidget>
  Widget* Control(const char* name) {
    auto* widget = window_->findChild<Widget*>(U(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Types the room into 房间号 and presses 按钮1; an empty room is passed through as is.
  void LookUp(const char* room) {
    Control<QLineEdit>("房间号")->setText(U(room));
    Click("按钮1");
  }

  // Targets come in the order the site received them and pile up until site().ClearRequests().
  std::vector<std::string> RequestedTargets() {
    std::vector<std::string> targets;
    for (const auto& request : site().Requests())
      targets.push_back(request.target);
    return targets;
  }

  // Column 1 of 源地址 holds the address and column 0 the quality; the row count comes from the view,
  // the text from the window's own cell lookup.
  std::vector<Text> AddressColumn() {
    std::vector<Text> addresses;
    for (int row = 0; row < Control<ReportView>("源地址")->rowCount(); ++row) {
      addresses.push_back(window_->CellText(ListView::Sources, row, 1));
    }
    return addresses;
  }

  // What 源地址 must list for one of the site's live rooms: the "AL" address once per quality,
  // with the bit rate of the qualities that have one.
  static std::vector<Text> ExpectedAddresses(const char* room) {
    const std::string base =
        demo::ExpectedAlAddress(*demo::FindRoom(room), support::LocalSite().Origin());
    // The three rows in order: the bare address, then the 2000 and 500 bit rates, e.g. base,
    // base&ratio=2000, base&ratio=500.
    return {base, base + "&ratio=2000", base + "&ratio=500"};
  }

  // A plain click at the point comes before the double click, and Idle() waits for any lookup the
  // double click started.
  void DoubleClick(ReportView* view, QPoint point) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
    Idle();
  }

  // Presses a paging label and returns the texts of the message boxes it showed.
  std::vector<QString> Press(const char* label) {
    // The closer spans the press, the release and the wait, so boxes shown by either half or by
    // the lookup are all noted and closed.
    MessageBoxCloser closer;
    QTest::mousePress(Control<QLabel>(label), Qt::LeftButton);
    QTest::mouseRelease(Control<QLabel>(label), Qt::LeftButton);
    Idle();
    std::vector<QString> texts;
    for (const auto& box : closer.Seen())
      texts.push_back(box.text);
    return texts;
  }

  // Loads the categories and picks the entry after the current one, as the user does.
  void PickNextCategory() {
    // The first Down moves the combo from no entry (-1) to entry 0, the next to entry 1; each
    // change of entry fetches that category's first page.
    auto* combo = Control<QComboBox>("组合框1");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    Idle();
  }

  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<WindowSession> session_;
};

TEST_F(MainWindowOnSite, TheStatusLineNamesTheOriginInUseFromTheStart) {
  // Before any lookup the status line is just "站点 " and the origin in use.
  EXPECT_EQ(Control<QLabel>("状态栏")->text(), U("站点 ") + U(site().Origin().c_str()));
  session_->ShowSettingsProblem("/home/u/.config/quillane/settings.json is no JSON object");
  // A settings problem is put in front of the origin, with the whole problem text inside
  // full-width brackets.
  EXPECT_EQ(Control<QLabel>("状态栏")->text(),
            U("设置文件未使用（/home/u/.config/quillane/settings.json is no JSON object）；站点 ") +
                U(site().Origin().c_str()));
}

TEST_F(MainWindowOnSite, AWindowStartedFromTheSettingsFileLooksUpItsSite) {
  // The directory carries the process id, so runs in parallel do not share a settings file.
  const std::filesystem::path config = std::filesystem::path(testing::TempDir()) /
                                       ("window_site_settings_" + std::to_string(getpid()));
  std::filesystem::create_directories(config / "quillane");
  std::ofstream(config / "quillane" / "settings.json")
      << "{\"origin\": \"" << site().Origin() << "\", \"caFile\": \"" << site().CaFile() << "\"}";
  const std::string home = config.string();
  const WindowCommandLine line =
      ReadWindowCommandLine({}, [&home](const char* name) -> const char* {
        if (std::string_view(name) == "XDG_CONFIG_HOME") return home.c_str();
        return std::string_view(name) == "QT_QPA_PLATFORM" ? "offscreen" : nullptr;
      });
  // The file is gone before the session is built, so the lookup below can only use what
  // ReadWindowCommandLine already read into line.settings.
  std::filesystem::remove_all(config);
  ASSERT_EQ(line.start, WindowStart::Run) << line.error;
  // The fixture's session goes first, so only the one built from the file drives the window.
  session_.reset();
  session_ = std::make_unique<WindowSession>(*window_, line.settings);
  EXPECT_EQ(Control<QLabel>("状态栏")->text(), U("站点 ") + U(site().Origin().c_str()));
  LookUp("100100");
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/100100"});
  EXPECT_EQ(AddressColumn(), ExpectedAddresses("100100"));
}

TEST_F(MainWindowOnSite, EmptyEditBoxLooksUpTheDefaultRoom) {
  LookUp("");
  // With nothing typed the lookup goes to /lpl, the default room.
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/lpl"});
  EXPECT_EQ(AddressColumn(), ExpectedAddresses("lpl"));
  EXPECT_EQ(Control<QLineEdit>("房间号")->text(), QString()) << "the edit box is never changed";
}

TEST_F(MainWindowOnSite, TheEditBoxTextIsTheRoom) {
  LookUp("100100");
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/100100"});
  EXPECT_EQ(AddressColumn(), ExpectedAddresses("100100"));
}

TEST_F(MainWindowOnSite, EnterInTheEditBoxLooksUpTheRoom) {
  auto* edit = Control<QLineEdit>("房间号");
  QTest::keyClicks(edit, "100100");
  QTest::keyClick(edit, Qt::Key_Return);
  Idle();
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/100100"});
  EXPECT_EQ(AddressColumn(), ExpectedAddresses("100100"));
}

// Each case starts from the three addresses of 100100 and checks that a failed lookup shows one
// critical box and leaves them in place.
TEST_F(MainWindowOnSite, ReplayAndOfflineRoomsShowTheirMessageAndKeepTheList) {
  struct Case {
    const char* room;
    const char* message;
  };
  const Case cases[] = {
      {"200200", "房间当前处于重播状态，不能解析流数据"},
      {"300300", "房间当前未开播"},
  };
  LookUp("100100");
  const std::vector<Text> before = AddressColumn();
  ASSERT_FALSE(before.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    // A new closer for each case, so Seen() holds only that room's boxes.
    MessageBoxCloser closer;
    LookUp(c.room);
    ASSERT_EQ(closer.Seen().size(), 1u);
    EXPECT_EQ(closer.Seen()[0].text, U(c.message));
    EXPECT_EQ(closer.Seen()[0].caption, U("信息："));
    EXPECT_EQ(closer.Seen()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(AddressColumn(), before);
  }
}

TEST_F(MainWindowOnSite, DoubleClickOnAnAddressRowCopiesExactlyThatAddress) {
  LookUp("lpl");
  auto* view = Control<ReportView>("源地址");
  ASSERT_EQ(view->rowCount(), 3);
  for (int row = 0; row < view->rowCount(); ++row) {
    SCOPED_TRACE(row);
    // The clipboard is preset, so a double click that copied nothing cannot pass by matching old
    // text.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The press is on the quality cell, yet the address of that row is what gets copied.
    DoubleClick(view, view->visualRect(view->model()->index(row, 0)).center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromStdU16String(GbkToWide(ExpectedAddresses("lpl")[std::size_t(row)])));
  }
}

TEST_F(MainWindowOnSite, CtrlCCopiesTheSelectedAddressOnly) {
  LookUp("lpl");
  auto* view = Control<ReportView>("源地址");
  ASSERT_EQ(view->rowCount(), 3);
  const QString second = QString::fromStdU16String(GbkToWide(ExpectedAddresses("lpl")[1]));
  // The quality cell is the current one after the click: the view's own copy would take it.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(1, 0)).center());
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::keySequence(view, QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), second);
  // A press on the empty area leaves no row selected: Ctrl+C then leaves the clipboard alone.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    QPoint(40, view->viewport()->height() - 10));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::keySequence(view, QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(MainWindowOnSite, AnAddressCellShowsTheWholeAddressAsItsTooltip) {
  LookUp("lpl");
  auto* view = Control<ReportView>("源地址");
  ASSERT_EQ(view->rowCount(), 3);
  for (int row = 0; row < view->rowCount(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(view->item(row, 1)->toolTip(),
              QString::fromStdU16String(GbkToWide(ExpectedAddresses("lpl")[std::size_t(row)])));
    // Column 0 never gets a tooltip, whereas column 1 shows the full address.
    EXPECT_EQ(view->item(row, 0)->toolTip(), QString()) << "the quality is never cut";
  }
}

TEST_F(MainWindowOnSite, DoubleClickOnTheEmptyAreaOfTheAddressesCopiesTheEmptyText) {
  LookUp("lpl");
  auto* view = Control<ReportView>("源地址");
  ASSERT_EQ(view->rowCount(), 3);
  // A row is selected first, so the empty clipboard comes from where the double click landed, not
  // from a missing selection.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(1, 0)).center());
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  DoubleClick(view, QPoint(40, view->viewport()->height() - 10));
  // Unlike Ctrl+C on the empty area, a double click there overwrites the clipboard with empty
  // text.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(MainWindowOnSite, DoubleClickInTheStreamerListLooksUpTheRowsRoom) {
  auto* view = Control<ReportView>("主播列表");
  const int row = window_->AppendRow(ListView::Streamers);
  window_->SetCell(ListView::Streamers, row, 0, "streamer");
  // The room is read from column 3 of the row, even though the double click lands on column 1.
  window_->SetCell(ListView::Streamers, row, 3, "100100");
  DoubleClick(view, view->visualRect(view->model()->index(row, 1)).center());
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/100100"});
  EXPECT_EQ(AddressColumn(), ExpectedAddresses("100100"));
}

TEST_F(MainWindowOnSite, DoubleClickOnTheEmptyAreaOfTheStreamersLooksUpTheDefaultRoom) {
  auto* view = Control<ReportView>("主播列表");
  const int row = window_->AppendRow(ListView::Streamers);
  window_->SetCell(ListView::Streamers, row, 3, "100100");
  // The click selects the row whose column 3 holds 100100; the double click on the empty area
  // still goes to /lpl, not to that row.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(row, 1)).center());
  DoubleClick(view, QPoint(40, view->viewport()->height() - 10));
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/lpl"});
  EXPECT_EQ(AddressColumn(), ExpectedAddresses("lpl"));
}

TEST_F(MainWindowOnSite, NextPageActsOnThePressBeforeTheRelease) {
  // Before any category was chosen both page counters are 0, so the press shows its message
  // at once and fetches nothing.
  auto* next = Control<QLabel>("下一页");
  MessageBoxCloser closer;
  QTest::mousePress(next, Qt::LeftButton);
  ASSERT_EQ(closer.Seen().size(), 1u);
  EXPECT_EQ(closer.Seen()[0].text, U("人家就这么多数据啦~没有再多了 ∑(っ°Д°;)っ"));
  QTest::mouseRelease(next, Qt::LeftButton);
  // The release adds no second box: the press alone did the work, and no Idle() was needed for the
  // box to appear.
  EXPECT_EQ(closer.Seen().size(), 1u);
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{});
}

TEST_F(MainWindowOnSite, CategoriesThenAPickThenARoomOfTheList) {
  auto* combo = Control<QComboBox>("组合框1");
  Click("按钮2");
  ASSERT_GT(combo->count(), 1);
  EXPECT_EQ(combo->currentIndex(), -1) << "a load selects no entry";
  // Loading the categories is a single request to /g.
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/g"});

  site().ClearRequests();
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);  // the user's pick of the first entry
  Idle();
  ASSERT_EQ(RequestedTargets().size(), 1u);
  // rfind(prefix, 0) == 0 checks that the target starts with the list query; the gameId is left
  // open here.
  EXPECT_EQ(RequestedTargets()[0].rfind("/cache.php?m=LiveList&do=getLiveListByPage&gameId=", 0),
            0u);
  EXPECT_EQ(Control<QLabel>("标签4")->text(), combo->itemText(0));
  EXPECT_EQ(Control<QLabel>("当前页")->text(), U("1"));
  auto* streamers = Control<ReportView>("主播列表");
  ASSERT_GT(streamers->rowCount(), 0);

  site().ClearRequests();
  // Column 3 of the streamer row holds the room that a double click looks up.
  const Text room = window_->CellText(ListView::Streamers, 0, 3);
  ASSERT_FALSE(room.empty());
  DoubleClick(streamers, streamers->visualRect(streamers->model()->index(0, 0)).center());
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/" + room});
}

TEST_F(MainWindowOnSite, TheLiveListOfASiteNotTrustedFailsWithATlsStatus) {
  Click("按钮2");
  // The site now presents a certificate for another host: the live list asks for nothing and
  // the status line says why; the site's own certificate then lets the next pick through.
  site().PresentCertificateFor("other.invalid");
  site().ClearRequests();
  // The handshake fails, so the site logs no request and the streamer list stays empty.
  PickNextCategory();
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{});
  const QString status = Control<QLabel>("状态栏")->text();
  EXPECT_TRUE(status.startsWith(U("证书不受信任或加密连接失败"))) << status.toStdString();
  EXPECT_EQ(Control<ReportView>("主播列表")->rowCount(), 0);

  site().PresentOwnCertificate();
  // This second Down moves on to the next entry; with the site's own certificate back, its request
  // goes through and a full page of 20 rows arrives.
  PickNextCategory();
  EXPECT_EQ(RequestedTargets().size(), 1u);
  EXPECT_EQ(Control<ReportView>("主播列表")->rowCount(), 20);
}

TEST_F(MainWindowOnSite, ARepeatedCategoryLoadKeepsTheComboInStepWithTheLists) {
  auto* combo = Control<QComboBox>("组合框1");
  Click("按钮2");
  const int first = combo->count();
  Click("按钮2");
  // A second load replaces the entries rather than adding to them.
  EXPECT_EQ(combo->count(), first);
  const ProgramState& state = session_->State();
  const std::vector<Text> names = support::CategoryNames(state.categories);
  ASSERT_EQ(names.size(), static_cast<std::size_t>(combo->count()));
  for (int i = 0; i < combo->count(); ++i) {
    // Every entry matches the session's category list in order, converted from GBK, and the load
    // again leaves no entry picked.
    EXPECT_EQ(combo->itemText(i),
              QString::fromStdU16String(GbkToWide(names[static_cast<std::size_t>(i)])));
  }
  EXPECT_EQ(combo->currentIndex(), -1);
}

TEST_F(MainWindowOnSite, PagingBeforeAnyCategoryOnlyShowsMessages) {
  // Before any category each paging label only shows a message: one asks for a category first, the
  // other says there is nothing more.
  EXPECT_EQ(Press("上一页"), std::vector<QString>{U("请先获取分类或选择分类再试一下 ∑(っ°Д°;)っ")});
  EXPECT_EQ(Press("下一页"), std::vector<QString>{U("人家就这么多数据啦~没有再多了 ∑(っ°Д°;)っ")});
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{});
}

TEST_F(MainWindowOnSite, PagingForwardAndBackThenASecondCategory) {
  Click("按钮2");
  PickNextCategory();  // the first category: 45 rooms on three pages
  auto* streamers = Control<ReportView>("主播列表");
  EXPECT_EQ(streamers->rowCount(), 20);
  site().ClearRequests();

  // On page 1, 上一页 only shows a message and fetches nothing.
  EXPECT_EQ(Press("上一页"), std::vector<QString>{U("没有再前面的数据啦 ∑(っ°Д°;)っ")});
  EXPECT_EQ(Press("下一页"), std::vector<QString>{});
  EXPECT_EQ(Press("下一页"), std::vector<QString>{});
  EXPECT_EQ(Control<QLabel>("当前页")->text(), U("3"));
  EXPECT_EQ(Control<QLabel>("总页数")->text(), U("/3"));
  // 45 rooms at 20 per page: pages of 20, 20 and 5, so the third page holds 5 rows.
  EXPECT_EQ(streamers->rowCount(), 5);
  // On the last page 下一页 shows its message and fetches nothing; the following 上一页 fetches page 2
  // again.
  EXPECT_EQ(Press("下一页"), std::vector<QString>{U("人家就这么多数据啦~没有再多了 ∑(っ°Д°;)っ")});
  EXPECT_EQ(Press("上一页"), std::vector<QString>{});
  EXPECT_EQ(Control<QLabel>("当前页")->text(), U("2"));
  // The first category is gameId=1; only the moves that changed the page made requests: 2, 3, then
  // 2 again.
  const std::string prefix = "/cache.php?m=LiveList&do=getLiveListByPage&gameId=1&tagAll=0&page=";
  EXPECT_EQ(RequestedTargets(),
            (std::vector<std::string>{prefix + "2", prefix + "3", prefix + "2"}));

  site().ClearRequests();
  PickNextCategory();  // the second category: page 1 again, and its name beside 当前分类
  // A new category starts at page 1; its total of /1 means it fits on one page of 20.
  EXPECT_EQ(RequestedTargets(),
            std::vector<std::string>{
                "/cache.php?m=LiveList&do=getLiveListByPage&gameId=2&tagAll=0&page=1"});
  EXPECT_EQ(Control<QLabel>("当前页")->text(), U("1"));
  EXPECT_EQ(Control<QLabel>("总页数")->text(), U("/1"));
  EXPECT_EQ(Control<QLabel>("标签4")->text(), Control<QComboBox>("组合框1")->itemText(1));
  EXPECT_EQ(streamers->rowCount(), 20);
}

}  // namespace
}  // namespace quillane::test
