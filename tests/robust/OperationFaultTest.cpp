// Network faults under the operations that use the request engines: the room lookup and the
// category load (first engine), the choice of a category and the paging (second engine). Each
// fault ends the operation with its defined empty result and the kind of failure that ended it,
// and the same operation works again at once when the site is sound again.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/Events.h"
#include "app/Presenter.h"
#include "http/InetFetch.h"
#include "http/TransferLimits.h"
#include "support/CategoryLists.h"
#include "support/ClosedPort.h"
#include "support/LocalSite.h"
#include "support/RecordingWindow.h"
#include "support/SilentServer.h"
#include "text/Literals.h"

namespace quillane {
namespace {

using Rows = std::vector<RecordingWindow::Row>;
using Texts = std::vector<Text>;

enum class Fault {
  Refused,               // nothing listens on the port
  ResetMidBody,          // the whole page, but the connection is reset before the rest announced
  Silent,                // accepts and says nothing (TLS: the handshake goes unanswered)
  SilentPlain,           // accepts and says nothing after the request (plain HTTP)
  RedirectLoop,          // every answer is a redirect to itself, with the page as its body
  HugeHeaderLine,        // the page after a header line of 10 MB
  BodyOverLimit,         // the page, padded past the body limit
  UntrustedCertificate,  // the site's certificate is not the one the engine trusts
  AnotherHost,           // a certificate of the trusted authority, for another host name
  None,                  // the page as it is
};

constexpr std::uint64_t kBodyLimit = 256 * 1024;

// Sound answers: each gives a visible result, so that an operation that used any part of a
// spoiled answer would show it.
const char kRoomPage[] =
    "<html><script>window.room = {\"state\":\"ON\"};</script>\n"
    "<script>var hyPlayerConfig = {\"stream\":{\"vMultiStreamInfo\":"
    "[{\"sDisplayName\":\"a\",\"iBitRate\":0}]}};</script></html>\n";
const char kCategoryPage[] =
    "<ul class=\"game-list clearfix\">\n<li class=\"game-list-item\" gid=\"1\">\n"
    "<a target=\"_blank\" href=\"/g/1\" class=\"pic new-clickstat\" report='r'>\n"
    "<img class=\"pic-img\" data-original=\"d\" src=\"s\" onerror=\"o\" alt=\"one\">\n"
    "</a></li>\n</ul>\n";
const char kLiveList[] =
    R"({"data":{"page":2,"totalPage":3,"datas":[{"nick":"n","introduction":"t",)"
    R"("totalCount":7,"profileRoom":100100}]}})";

const char kNoMore[] = "人家就这么多数据啦~没有再多了 ∑(っ°Д°;)っ";
const char kNoCategory[] = "请先获取分类或选择分类再试一下 ∑(っ°Д°;)っ";
const char kCategoryFailure[] = "分类解析失败!请检查网络连接状况";

demo::DemoResponse Spoiled(Fault fault, std::string body, const demo::DemoRequest& request) {
  demo::DemoResponse response = demo::HtmlResponse(200, body);
  switch (fault) {
    case Fault::ResetMidBody:
      response.contentLength = body.size() + 4096;
      response.piece = [](std::size_t) -> std::optional<std::string> { return std::nullopt; };
      response.resetAfterBody = true;
      break;
    case Fault::RedirectLoop:
      response.status = 302;
      response.headerLines.push_back("Location: " + request.target);
      break;
    case Fault::HugeHeaderLine:
      response.headerLines.push_back("X-Long: " + std::string(10 * 1024 * 1024, 'l'));
      break;
    case Fault::BodyOverLimit:
      // Trailing blanks keep the page (and the JSON) as readable as it was.
      response.body += std::string(kBodyLimit, ' ');
      break;
    default:
      break;
  }
  return response;
}

// The window's event run to its end, as the window runs it; returns the result it presented.
std::optional<WorkResult> RunEvent(const ConnectionSettings& settings, ProgramState& state,
                                   RecordingWindow& window, WindowEvent event) {
  const auto work = BeginWindowEvent(state, window, event);
  if (!work) return std::nullopt;
  WorkResult result = RunWork(settings, *work);
  PresentResult(state, window, result);
  return result;
}

// The failure a result names, if any.
std::optional<FailureKind> KindOf(const std::optional<WorkResult>& result) {
  if (!result) return std::nullopt;
  const std::optional<FetchFailure>* failure = std::visit(
      [](const auto& value) -> const std::optional<FetchFailure>* {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, LivePageOutcome>) {
          return &value.page.failure;
        } else {
          return &value.failure;
        }
      },
      *result);
  if (!*failure) return std::nullopt;
  return (*failure)->kind;
}

class OperationFault : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    // Short waits for the first engine; the second keeps its own fixed time-out.
    TransferLimits& limits = Settings().limits;
    limits.connectTimeout = std::chrono::milliseconds(500);
    limits.idleTimeout = std::chrono::milliseconds(500);
    limits.maxBodyBytes = kBodyLimit;
  }

  // Makes the room page, the category page and the live list answer with `fault`, and gives
  // the settings (the origin and the trusted authority) the operations are to use.
  ConnectionSettings Arrange(Fault fault) {
    ConnectionSettings settings = Settings();
    if (fault == Fault::AnotherHost) {
      site().PresentCertificateFor("other.invalid");
      // Only a new connection is shown the certificate; the pool's are already trusted.
      ForgetStoredCookiesAndConnections();
    } else {
      site().PresentOwnCertificate();
    }
    for (const auto& [path, body] : {std::pair{"/r", kRoomPage}, std::pair{"/g", kCategoryPage},
                                     std::pair{"/cache.php", kLiveList}}) {
      site().Route("", path, [fault, page = std::string(body)](const demo::DemoRequest& request) {
        return Spoiled(fault, page, request);
      });
    }
    switch (fault) {
      case Fault::Refused:
        settings.origin = "https://127.0.0.1:" + std::to_string(closed_.Port());
        break;
      case Fault::Silent:
        settings.origin = silent_.Origin(true);
        break;
      case Fault::SilentPlain:
        settings.origin = silent_.Origin(false);
        break;
      case Fault::UntrustedCertificate:
        if (!stranger_) stranger_ = std::make_unique<demo::DemoSite>();
        settings.caFile = stranger_->CaFile();
        break;
      default:
        break;
    }
    return settings;
  }

  // A state and window with a category chosen, showing page `page` of 3 of it.
  struct Scene {
    ConnectionSettings settings;
    ProgramState state;
    RecordingWindow window;
  };
  static Scene OnPage(const ConnectionSettings& settings, int page) {
    Scene scene;
    scene.settings = settings;
    scene.state.categories = {{1, "c"}};
    scene.state.currentPage = page;
    scene.state.totalPages = 3;
    scene.window.comboEntries = {"c"};
    scene.window.selectedComboPosition = 0;
    scene.window.streamerRows = {{"old", "", "", ""}};
    return scene;
  }

  // The room lookup: a failed download lists nothing, says nothing and names its failure.
  void CheckRoomLookup(Fault fault, std::optional<FailureKind> failure) {
    const ConnectionSettings settings = Arrange(fault);
    ProgramState state;
    RecordingWindow window;
    window.roomEditText = "r";
    window.sourceRows = {{"old", "x"}};
    const auto result = RunEvent(settings, state, window, WindowEvent::RoomButtonClicked);
    EXPECT_EQ(KindOf(result), failure);
    EXPECT_TRUE(window.messages.empty());
    if (failure) {
      EXPECT_EQ(window.sourceRows, Rows{});
    } else {
      EXPECT_EQ(window.sourceRows, (Rows{{"a", ""}}));
    }
  }

  // The category load: a failed download shows the failure message and leaves no category.
  void CheckCategoryLoad(Fault fault, std::optional<FailureKind> failure) {
    const ConnectionSettings settings = Arrange(fault);
    ProgramState state;
    RecordingWindow window;
    state.categories = {{9, "old"}};
    window.comboEntries = {"old"};
    const auto result = RunEvent(settings, state, window, WindowEvent::CategoryButtonClicked);
    EXPECT_EQ(KindOf(result), failure);
    if (failure) {
      EXPECT_EQ(window.messages, Texts{Cp936(kCategoryFailure)});
      EXPECT_EQ(window.comboEntries, Texts{});
      EXPECT_TRUE(state.categories.empty());
    } else {
      EXPECT_TRUE(window.messages.empty());
      EXPECT_EQ(support::CategoryIds(state.categories), std::vector<std::int64_t>{1});
      EXPECT_EQ(window.comboEntries, Texts{"one"});
    }
  }

  // The live list after a choice or a step: a failed download is an unreadable page (both
  // counters 0, no rows), after which paging only shows its two messages.
  void CheckLiveList(Scene& scene, const std::optional<WorkResult>& result,
                     std::optional<FailureKind> failure) {
    EXPECT_EQ(KindOf(result), failure);
    EXPECT_TRUE(scene.window.messages.empty());
    if (failure) {
      EXPECT_EQ(scene.state.currentPage, 0);
      EXPECT_EQ(scene.state.totalPages, 0);
      EXPECT_EQ(scene.window.labels[Label::CurrentPage], "0");
      EXPECT_EQ(scene.window.labels[Label::TotalPages], "/0");
      EXPECT_EQ(scene.window.streamerRows, Rows{});
      EXPECT_EQ(RunEvent(scene.settings, scene.state, scene.window, WindowEvent::NextPagePressed),
                std::nullopt);
      EXPECT_EQ(
          RunEvent(scene.settings, scene.state, scene.window, WindowEvent::PreviousPagePressed),
          std::nullopt);
      EXPECT_EQ(scene.window.messages, (Texts{Cp936(kNoMore), Cp936(kNoCategory)}));
    } else {
      EXPECT_EQ(scene.state.currentPage, 2);
      EXPECT_EQ(scene.state.totalPages, 3);
      EXPECT_EQ(scene.window.streamerRows, (Rows{{"n", "t", "7", "100100"}}));
    }
  }

  void CheckCategoryChoice(Fault fault, std::optional<FailureKind> failure) {
    Scene scene = OnPage(Arrange(fault), 2);
    const auto result =
        RunEvent(scene.settings, scene.state, scene.window, WindowEvent::CategoryChosen);
    EXPECT_EQ(scene.window.labels[Label::CurrentCategory], "c");
    CheckLiveList(scene, result, failure);
  }

  void CheckPaging(Fault fault, std::optional<FailureKind> failure) {
    {
      SCOPED_TRACE("next page");
      Scene scene = OnPage(Arrange(fault), 1);
      const auto result =
          RunEvent(scene.settings, scene.state, scene.window, WindowEvent::NextPagePressed);
      CheckLiveList(scene, result, failure);
    }
    {
      SCOPED_TRACE("previous page");
      Scene scene = OnPage(Arrange(fault), 3);
      const auto result =
          RunEvent(scene.settings, scene.state, scene.window, WindowEvent::PreviousPagePressed);
      CheckLiveList(scene, result, failure);
    }
  }

  support::ClosedPort closed_;
  support::SilentServer silent_;
  std::unique_ptr<demo::DemoSite> stranger_;  // made on first use: a certificate of its own
};

struct FaultCase {
  const char* name;
  Fault fault;
  std::optional<FailureKind> firstEngine;   // the failure the first engine names, if it fails
  std::optional<FailureKind> secondEngine;  // the same for the second
};

// Both engines check the certificate and the host it names.
const FaultCase kCases[] = {
    {"connection refused", Fault::Refused, FailureKind::Refused, FailureKind::Refused},
    {"reset in the middle of the body", Fault::ResetMidBody, FailureKind::Other,
     FailureKind::Other},
    {"redirect loop", Fault::RedirectLoop, FailureKind::Redirects, FailureKind::Redirects},
    {"header line of 10 MB", Fault::HugeHeaderLine, FailureKind::TooLarge, FailureKind::TooLarge},
    {"body over the size limit", Fault::BodyOverLimit, FailureKind::TooLarge,
     FailureKind::TooLarge},
    {"untrusted certificate", Fault::UntrustedCertificate, FailureKind::Tls, FailureKind::Tls},
    {"certificate for another host", Fault::AnotherHost, FailureKind::Tls, FailureKind::Tls},
    {"a sound site", Fault::None, std::nullopt, std::nullopt},
};

TEST_F(OperationFault, RoomLookupEndsEmptyAndWorksAgain) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckRoomLookup(c.fault, c.firstEngine);
    CheckRoomLookup(Fault::None, std::nullopt);
  }
}

TEST_F(OperationFault, CategoryLoadShowsItsMessageAndWorksAgain) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckCategoryLoad(c.fault, c.firstEngine);
    CheckCategoryLoad(Fault::None, std::nullopt);
  }
}

TEST_F(OperationFault, CategoryChoiceShowsAnUnreadablePageAndWorksAgain) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckCategoryChoice(c.fault, c.secondEngine);
    CheckCategoryChoice(Fault::None, std::nullopt);
  }
}

TEST_F(OperationFault, PagingShowsAnUnreadablePageAndWorksAgain) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckPaging(c.fault, c.secondEngine);
    CheckPaging(Fault::None, std::nullopt);
  }
}

TEST_F(OperationFault, SilentSiteEndsTheFirstEnginesOperationsAtTheLimits) {
  // TLS: the connect time-out ends the wait; plain HTTP: the idle limit after the request.
  for (const Fault fault : {Fault::Silent, Fault::SilentPlain}) {
    SCOPED_TRACE(fault == Fault::Silent ? "TLS" : "plain");
    CheckRoomLookup(fault, FailureKind::Timeout);
    CheckCategoryLoad(fault, FailureKind::Timeout);
  }
  // The server counts a connection when its accept loop takes it, which may be after the
  // client has given up on it.
  EXPECT_EQ(silent_.WaitForAccepted(4, std::chrono::seconds(30)), 4);
  CheckRoomLookup(Fault::None, std::nullopt);
  CheckCategoryLoad(Fault::None, std::nullopt);
}

TEST_F(OperationFault, SilentSiteEndsTheCategoryChoiceAtTheSecondEnginesTimeOut) {
  // The live list's engine always waits its fixed 15 s for a silent site: one wait here
  // stands for every live-list operation, which all fetch through the same call.
  CheckCategoryChoice(Fault::Silent, FailureKind::Timeout);
  EXPECT_EQ(silent_.WaitForAccepted(1, std::chrono::seconds(30)), 1);
  CheckCategoryChoice(Fault::None, std::nullopt);
}

}  // namespace
}  // namespace quillane
