// Network faults under the operations that use the request engines: the room lookup and the
// category load (first engine), the choice of a category and the paging (second engine). Each
// fault ends the operation with its defined empty result, and the same operation works again
// at once when the site is sound again.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "directory/CategoryLoader.h"
#include "directory/LiveListPager.h"
#include "http/TlsTrust.h"
#include "http/TransferLimits.h"
#include "room/RoomStreamResolver.h"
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

class OperationFault : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    // Short waits for the first engine; the second keeps its own fixed time-out.
    TransferLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(500);
    limits.idleTimeout = std::chrono::milliseconds(500);
    limits.maxBodyBytes = kBodyLimit;
    SetTransferLimits(limits);
  }

  // Makes the room page, the category page and the live list answer with `fault`, and gives
  // the origin the operations are to use.
  std::string Arrange(Fault fault) {
    SetTrustedCaFile(site().CaFile());
    for (const auto& [path, body] : {std::pair{"/r", kRoomPage}, std::pair{"/g", kCategoryPage},
                                     std::pair{"/cache.php", kLiveList}}) {
      site().Route("", path, [fault, page = std::string(body)](const demo::DemoRequest& request) {
        return Spoiled(fault, page, request);
      });
    }
    switch (fault) {
      case Fault::Refused:
        return "https://127.0.0.1:" + std::to_string(closed_.Port());
      case Fault::Silent:
        return silent_.Origin(true);
      case Fault::SilentPlain:
        return silent_.Origin(false);
      case Fault::UntrustedCertificate:
        if (!stranger_) stranger_ = std::make_unique<demo::DemoSite>();
        SetTrustedCaFile(stranger_->CaFile());
        return site().Origin();
      default:
        return site().Origin();
    }
  }

  // A state and window with a category chosen, showing page `page` of 3 of it.
  struct Scene {
    ProgramState state;
    RecordingWindow window;
  };
  static Scene OnPage(const std::string& origin, int page) {
    Scene scene;
    scene.state.siteOrigin = origin;
    scene.state.categoryIds = {"1"};
    scene.state.categoryNames = {"c"};
    scene.state.currentPage = page;
    scene.state.totalPages = 3;
    scene.window.comboEntries = {"c"};
    scene.window.selectedComboPosition = 0;
    scene.window.streamerRows = {{"old", "", "", ""}};
    return scene;
  }

  // The room lookup: a failed download lists nothing, says nothing and keeps no page.
  void CheckRoomLookup(Fault fault, bool fails) {
    ProgramState state;
    RecordingWindow window;
    state.siteOrigin = Arrange(fault);
    state.pageText = "previous";
    window.sourceRows = {{"old", "x"}};
    ResolveRoom(state, window, "r");
    EXPECT_TRUE(window.messages.empty());
    if (fails) {
      EXPECT_EQ(window.sourceRows, Rows{});
      EXPECT_EQ(state.pageText, "");
    } else {
      EXPECT_EQ(window.sourceRows, (Rows{{"a", ""}}));
    }
  }

  // The category load: a failed download shows the failure message and leaves no category.
  void CheckCategoryLoad(Fault fault, bool fails) {
    ProgramState state;
    RecordingWindow window;
    state.siteOrigin = Arrange(fault);
    state.categoryIds = {"9"};
    state.categoryNames = {"old"};
    window.comboEntries = {"old"};
    LoadCategories(state, window);
    if (fails) {
      EXPECT_EQ(window.messages, Texts{Cp936(kCategoryFailure)});
      EXPECT_EQ(window.comboEntries, Texts{});
      EXPECT_EQ(state.categoryIds, Texts{});
      EXPECT_EQ(state.categoryNames, Texts{});
    } else {
      EXPECT_TRUE(window.messages.empty());
      EXPECT_EQ(state.categoryIds, Texts{"1"});
      EXPECT_EQ(window.comboEntries, Texts{"one"});
    }
  }

  // The live list after a choice or a step: a failed download is an unreadable page (both
  // counters 0, no rows), after which paging only shows its two messages.
  void CheckLiveList(Scene& scene, bool fails) {
    EXPECT_TRUE(scene.window.messages.empty());
    if (fails) {
      EXPECT_EQ(scene.state.currentPage, 0);
      EXPECT_EQ(scene.state.totalPages, 0);
      EXPECT_EQ(scene.window.labels[Label::CurrentPage], "0");
      EXPECT_EQ(scene.window.labels[Label::TotalPages], "/0");
      EXPECT_EQ(scene.window.streamerRows, Rows{});
      NextPage(scene.state, scene.window);
      PreviousPage(scene.state, scene.window);
      EXPECT_EQ(scene.window.messages, (Texts{Cp936(kNoMore), Cp936(kNoCategory)}));
    } else {
      EXPECT_EQ(scene.state.currentPage, 2);
      EXPECT_EQ(scene.state.totalPages, 3);
      EXPECT_EQ(scene.window.streamerRows, (Rows{{"n", "t", "7", "100100"}}));
    }
  }

  void CheckCategoryChoice(Fault fault, bool fails) {
    Scene scene = OnPage(Arrange(fault), 2);
    SelectCategory(scene.state, scene.window);
    EXPECT_EQ(scene.window.labels[Label::CurrentCategory], "c");
    CheckLiveList(scene, fails);
  }

  void CheckPaging(Fault fault, bool fails) {
    {
      SCOPED_TRACE("next page");
      Scene scene = OnPage(Arrange(fault), 1);
      NextPage(scene.state, scene.window);
      CheckLiveList(scene, fails);
    }
    {
      SCOPED_TRACE("previous page");
      Scene scene = OnPage(Arrange(fault), 3);
      PreviousPage(scene.state, scene.window);
      CheckLiveList(scene, fails);
    }
  }

  support::ClosedPort closed_;
  support::SilentServer silent_;
  std::unique_ptr<demo::DemoSite> stranger_;  // made on first use: a certificate of its own
};

struct FaultCase {
  const char* name;
  Fault fault;
  bool firstEngineFails;
  bool secondEngineFails;
};

// The second engine ignores certificate errors, as the request object it stands for did.
const FaultCase kCases[] = {
    {"connection refused", Fault::Refused, true, true},
    {"reset in the middle of the body", Fault::ResetMidBody, true, true},
    {"redirect loop", Fault::RedirectLoop, true, true},
    {"header line of 10 MB", Fault::HugeHeaderLine, true, true},
    {"body over the size limit", Fault::BodyOverLimit, true, true},
    {"untrusted certificate", Fault::UntrustedCertificate, true, false},
    {"a sound site", Fault::None, false, false},
};

TEST_F(OperationFault, RoomLookupEndsEmptyAndWorksAgain) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckRoomLookup(c.fault, c.firstEngineFails);
    CheckRoomLookup(Fault::None, false);
  }
}

TEST_F(OperationFault, CategoryLoadShowsItsMessageAndWorksAgain) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckCategoryLoad(c.fault, c.firstEngineFails);
    CheckCategoryLoad(Fault::None, false);
  }
}

TEST_F(OperationFault, CategoryChoiceShowsAnUnreadablePageAndWorksAgain) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckCategoryChoice(c.fault, c.secondEngineFails);
    CheckCategoryChoice(Fault::None, false);
  }
}

TEST_F(OperationFault, PagingShowsAnUnreadablePageAndWorksAgain) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckPaging(c.fault, c.secondEngineFails);
    CheckPaging(Fault::None, false);
  }
}

TEST_F(OperationFault, SilentSiteEndsTheFirstEnginesOperationsAtTheLimits) {
  // TLS: the connect time-out ends the wait; plain HTTP: the idle limit after the request.
  for (const Fault fault : {Fault::Silent, Fault::SilentPlain}) {
    SCOPED_TRACE(fault == Fault::Silent ? "TLS" : "plain");
    CheckRoomLookup(fault, true);
    CheckCategoryLoad(fault, true);
  }
  EXPECT_EQ(silent_.Accepted(), 4);
  CheckRoomLookup(Fault::None, false);
  CheckCategoryLoad(Fault::None, false);
}

TEST_F(OperationFault, SilentSiteEndsTheCategoryChoiceAtTheSecondEnginesTimeOut) {
  // The live list's engine always waits its fixed 15 s for a silent site: one wait here
  // stands for every live-list operation, which all fetch through the same call.
  CheckCategoryChoice(Fault::Silent, true);
  EXPECT_EQ(silent_.Accepted(), 1);
  CheckCategoryChoice(Fault::None, false);
}

}  // namespace
}  // namespace quillane
