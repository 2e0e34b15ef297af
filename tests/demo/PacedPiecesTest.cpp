// A body whose pieces each have a time to go out (a live stream's pace): a later piece waits for
// its time, and the wait ends at once when the client leaves or the site stops, so that no
// stream holds a connection's thread or the site's shutdown.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "DemoSite.h"
#include "SiteConnection.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using demo_test::SiteConnection;

// Keeps its promise when the last copy of what holds it is gone: here, when the site has
// finished with the response and its connection.
class ReleaseSignal {
 public:
  explicit ReleaseSignal(std::promise<void> released) : released_(std::move(released)) {}
  ~ReleaseSignal() { released_.set_value(); }
  ReleaseSignal(const ReleaseSignal&) = delete;
  ReleaseSignal& operator=(const ReleaseSignal&) = delete;

 private:
  std::promise<void> released_;
};

// "first" at once, "second" only ten minutes later.
demo::DemoResponse FirstNowSecondMuchLater(std::shared_ptr<ReleaseSignal> signal) {
  demo::DemoResponse response;
  response.headerLines = {"Content-Type: text/plain"};
  response.piece = [signal](std::size_t index) -> std::optional<std::string> {
    if (index > 1) return std::nullopt;
    return index == 0 ? "first" : "second";
  };
  response.pieceDue = [](std::size_t index) {
    return index == 0 ? std::chrono::milliseconds(0) : std::chrono::minutes(10);
  };
  return response;
}

class PacedPiecesTest : public support::LocalSiteTest {};

TEST_F(PacedPiecesTest, AClientThatLeavesEndsTheWaitForTheNextPiece) {
  std::promise<void> released;
  std::future<void> finished = released.get_future();
  auto signal = std::make_shared<ReleaseSignal>(std::move(released));
  site().Route("GET", "/paced", [&signal](const demo::DemoRequest&) {
    return FirstNowSecondMuchLater(std::move(signal));
  });
  {
    SiteConnection client(site().Port(), site().CaFile());
    ASSERT_TRUE(client.Get("/paced"));
    ASSERT_TRUE(client.ReadChunkedData(5));
    EXPECT_EQ(client.Chunked().data, "first");
  }  // the client leaves while the site waits for the second piece's time
  // Without noticing, the site would hold the response for ten minutes.
  EXPECT_EQ(finished.wait_for(std::chrono::minutes(2)), std::future_status::ready)
      << "the site still waits to send to a client that has gone";
}

TEST(PacedPieces, ALaterPieceWaitsForItsTimeAndStoppingTheSiteEndsTheWait) {
  demo::DemoSite site;
  std::promise<void> released;
  auto signal = std::make_shared<ReleaseSignal>(std::move(released));
  site.Route("GET", "/paced", [&signal](const demo::DemoRequest&) {
    return FirstNowSecondMuchLater(std::move(signal));
  });
  SiteConnection client(site.Port(), site.CaFile());
  ASSERT_TRUE(client.Get("/paced"));
  ASSERT_TRUE(client.ReadChunkedData(5));
  site.Stop();  // returns without waiting for the second piece's time
  client.ReadToEnd();
  EXPECT_EQ(client.Chunked().data, "first") << "the second piece went out before its time";
  EXPECT_FALSE(client.Chunked().last);
}

}  // namespace
}  // namespace quillane
