#pragma once

// The local HTTPS site shared by every test of one test program: started on first use, trusted
// by the request engine, and reset to a clean state before each test of LocalSiteTest.

#include <gtest/gtest.h>

#include "DemoSite.h"
#include "http/ConnectionSettings.h"

namespace quillane::support {

// The site of this test program, started on first use and stopped at exit.
demo::DemoSite& LocalSite();

// A test against the local site: before each test the recording is empty, only the site's own
// routes and scripted rooms exist and it presents its own certificate, the engines keep no
// cookies, and Settings() names the site's origin, trusts its authority and holds the default
// limits.
class LocalSiteTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  demo::DemoSite& site() { return LocalSite(); }
  // The settings every exchange of the test runs under; a test may change them.
  ConnectionSettings& Settings() { return settings_; }
  // The site's HTTPS origin followed by the path.
  std::string At(std::string_view path) { return site().Origin() + std::string(path); }
  // The site's plain HTTP origin followed by the path.
  std::string PlainAt(std::string_view path) { return site().PlainOrigin() + std::string(path); }
  // The one request the site received since the test began; fails the test otherwise.
  demo::RecordedRequest OnlyRequest();

 private:
  ConnectionSettings settings_;
};

}  // namespace quillane::support
