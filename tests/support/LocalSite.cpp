/*
 * Keeps one site for the program and resets it around each test: routes, scripted rooms and
 * certificate go back to the site's own, cookies and connections are forgotten, and settings
 * restart from defaults.
 */
#include "support/LocalSite.h"

#include <memory>

#include "http/InetFetch.h"

namespace quillane::support {

demo::DemoSite& LocalSite() {
  // A function-local static: built on the first call and destroyed at program exit.
  static const std::unique_ptr<demo::DemoSite> site = std::make_unique<demo::DemoSite>();
  return *site;
}

void LocalSiteTest::SetUp() {
  site().ClearRequests();
  site().ResetRoutes();
  site().ResetRoomScripts();
  site().PresentOwnCertificate();
  settings_ = ConnectionSettings{};
  settings_.origin = site().Origin();
  settings_.caFile = site().CaFile();
  ForgetStoredCookiesAndConnections();
}

void LocalSiteTest::TearDown() {
  site().ResetRoutes();
  site().ResetRoomScripts();
  site().PresentOwnCertificate();
  ForgetStoredCookiesAndConnections();
}

demo::RecordedRequest LocalSiteTest::OnlyRequest() {
  const std::vector<demo::RecordedRequest> requests = site().Requests();
  EXPECT_EQ(requests.size(), 1u) << "the site should have received exactly one request";
  return requests.empty() ? demo::RecordedRequest{} : requests.front();
}

}  // namespace quillane::support
