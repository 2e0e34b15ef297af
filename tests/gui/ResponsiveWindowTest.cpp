// The window while network work runs on the worker: it repaints, runs its timers and takes typed
// text, its network controls are greyed, a copy still works; the result arrives afterwards as
// before; Esc cancels with nothing applied; closing never waits for the network. The status line
// says what runs and what the last step found. The site here holds its answer until the test
// lets it go (or stalls for minutes), so nothing depends on timing.

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "MessageBoxCloser.h"
#include "PlayerConfig.h"
#include "SiteContent.h"
#include "WindowFixture.h"
#include "gui/ReportView.h"
#include "support/LocalSite.h"
#include "text/CodePage.h"

namespace quillane::test {
namespace {

// Holds the site's answer until Open(), or for a minute at most.
class Gate {
 public:
  void Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class ResponsiveWindow : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    gate_ = std::make_shared<Gate>();
    // The page of room 100100, and of room 300300 (offline), once the gate opens.
    for (const char* room : {"100100", "300300"}) {
      const std::string page = demo::RoomPage(room, site().Origin());
      site().Route("", std::string("/held") + room, [gate = gate_, page](const demo::DemoRequest&) {
        gate->Wait();
        return demo::HtmlResponse(200, page);
      });
    }
    window_ = std::make_unique<MainWindow>();
    session_ = std::make_unique<WindowSession>(*window_, Settings(), [this] {
      const auto now = clockNow_;
      clockNow_ += std::chrono::milliseconds(210);  // every step takes 0.21 s
      return now;
    });
    window_->show();
  }

  void TearDown() override {
    gate_->Open();
    session_.reset();
    window_.reset();
    LocalSiteTest::TearDown();
  }

  template <typename Widget = QWidget>
  Widget* Control(const char* name) {
    auto* widget = window_->findChild<Widget*>(U(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Starts a lookup of the room and returns once the site has the request.
  void StartLookUp(const char* room) {
    Control<QLineEdit>("房间号")->setText(U(room));
    QTest::mouseClick(Control<QPushButton>("按钮1"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !site().Requests().empty(); }, 10'000));
  }

  QString Status() { return Control<QLabel>("状态栏")->text(); }

  std::vector<QString> NetworkControlsEnabled() {
    std::vector<QString> enabled;
    for (const char* name : {"按钮1", "按钮2", "组合框1", "上一页", "下一页"}) {
      if (Control(name)->isEnabled()) enabled.push_back(U(name));
    }
    return enabled;
  }

  void FillAddresses() {
    for (const char* address : {"https://a.example/1.flv", "https://a.example/2.flv"}) {
      const int row = window_->AppendRow(ListView::Sources);
      window_->SetCell(ListView::Sources, row, 0, "q");
      window_->SetCell(ListView::Sources, row, 1, address);
    }
  }

  std::shared_ptr<Gate> gate_;
  std::chrono::steady_clock::time_point clockNow_{};
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<WindowSession> session_;
};

TEST_F(ResponsiveWindow, WhileALookupWaitsTheWindowLivesAndItsResultComesAfter) {
  FillAddresses();
  StartLookUp("held100100");
  EXPECT_TRUE(session_->Busy());
  EXPECT_EQ(Status(), U("正在获取房间 held100100…"));
  EXPECT_EQ(NetworkControlsEnabled(), std::vector<QString>{});
  EXPECT_EQ(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                              : Qt::ArrowCursor,
            Qt::WaitCursor);

  bool fired = false;
  QTimer::singleShot(10, [&fired] { fired = true; });
  EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired; }, 10'000)) << "a timer fires";

  PaintCounter counter;
  window_->installEventFilter(&counter);
  window_->update();
  EXPECT_TRUE(QTest::qWaitFor([&counter] { return counter.paints > 0; }, 10'000))
      << "the window repaints";
  window_->removeEventFilter(&counter);

  auto* edit = Control<QLineEdit>("房间号");
  QTest::keyClicks(edit, "7");
  EXPECT_EQ(edit->text(), U("held1001007")) << "the edit box takes typing";

  auto* sources = Control<ReportView>("源地址");
  const QPoint second = sources->visualRect(sources->model()->index(1, 0)).center();
  QTest::mouseClick(sources->viewport(), Qt::LeftButton, {}, second);
  QTest::mouseDClick(sources->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), U("https://a.example/2.flv")) << "a copy works";

  // A double-click in the streamer list and Enter start nothing while the lookup runs.
  auto* streamers = Control<ReportView>("主播列表");
  QTest::mouseClick(streamers->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
  QTest::mouseDClick(streamers->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(site().Requests().size(), 1u);
  EXPECT_EQ(window_->CellText(ListView::Sources, 0, 1), "https://a.example/1.flv")
      << "nothing is applied before the result";

  gate_->Open();
  ASSERT_TRUE(WaitUntilIdle(*session_));
  const std::string base = demo::ExpectedAlAddress(*demo::FindRoom("100100"), site().Origin());
  std::vector<Text> addresses;
  for (int row = 0; row < sources->rowCount(); ++row)
    addresses.push_back(window_->CellText(ListView::Sources, row, 1));
  EXPECT_EQ(addresses, (std::vector<Text>{base, base + "&ratio=2000", base + "&ratio=500"}));
  EXPECT_EQ(Status(), U("3 个画质（0.21 秒）"));
  EXPECT_EQ(NetworkControlsEnabled().size(), 5u);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ResponsiveWindow, EscCancelsWithNothingApplied) {
  FillAddresses();
  MessageBoxCloser closer;
  StartLookUp("held300300");  // an offline room: its result would show a message box
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  ASSERT_TRUE(WaitUntilIdle(*session_));
  EXPECT_EQ(Status(), U("已取消（0.21 秒）"));
  EXPECT_EQ(closer.Seen().size(), 0u) << "no message box";
  EXPECT_EQ(Control<ReportView>("源地址")->rowCount(), 2) << "no row cleared";
  EXPECT_EQ(NetworkControlsEnabled().size(), 5u);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // The window works on: the next lookup shows its result as usual.
  gate_->Open();
  Control<QLineEdit>("房间号")->setText(U("100100"));
  QTest::mouseClick(Control<QPushButton>("按钮1"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntilIdle(*session_));
  EXPECT_EQ(Control<ReportView>("源地址")->rowCount(), 3);
}

TEST_F(ResponsiveWindow, ClosingDuringAStallDoesNotWaitForTheNetwork) {
  // The answer stalls for ten minutes after its first bytes; the test's own limit is far shorter.
  site().Route("", "/stalled", [](const demo::DemoRequest&) {
    demo::DemoResponse response = demo::HtmlResponse(200, "<html>");
    response.contentLength = 4096;
    response.pieceDelay = std::chrono::minutes(10);
    response.piece = [](std::size_t) -> std::optional<std::string> { return std::nullopt; };
    return response;
  });
  StartLookUp("stalled");
  ASSERT_TRUE(session_->Busy());
  window_->close();
  EXPECT_FALSE(session_->Busy()) << "closing stopped the work";
  session_.reset();  // joins the worker's thread
  window_.reset();
}

TEST_F(ResponsiveWindow, TheStatusLineNamesAFailure) {
  site().Route("", "/gone", [](const demo::DemoRequest&) {
    return demo::HtmlResponse(404, "<html>no such room</html>");
  });
  Control<QLineEdit>("房间号")->setText(U("gone"));
  QTest::keyClick(Control<QLineEdit>("房间号"), Qt::Key_Return);
  ASSERT_TRUE(WaitUntilIdle(*session_));
  EXPECT_EQ(Status(), U("服务器返回 404（0.21 秒）"));
  EXPECT_EQ(Control<QLabel>("状态栏")->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace quillane::test
