// The options both front ends share: the site origin and the CA file, read among the leading
// options; everything else is left to the front end, in order.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/ProgramState.h"
#include "app/StartOptions.h"

namespace quillane {
namespace {

using Args = std::vector<std::string>;

// All tests share one fixed CA file path. SetUp writes the file and TearDown removes it.
class StartOptionsTest : public ::testing::Test {
 protected:
  // Only a PEM header line; the cases that name this file expect it to be accepted.
  void SetUp() override { std::ofstream(pem_) << "-----BEGIN CERTIFICATE-----\n"; }
  void TearDown() override { std::remove(pem_.c_str()); }

  const std::string pem_ = testing::TempDir() + "start_options_test.pem";
};

// Each case must give an error. The cases are: a missing value, a scheme other than https
// (upper-case HTTP included), no scheme, no host, an empty site, and an unreadable CA file, even
// beside a valid site.
TEST_F(StartOptionsTest, RefusesMissingValuesPlainHttpAndUnreadableFiles) {
  const Args cases[] = {
      {"--site"},
      {"--ca-file"},
      {"--site", "http://127.0.0.1:8080"},
      {"--site=HTTP://127.0.0.1"},
      {"--site", "127.0.0.1:8443"},
      {"--site", "https://"},
      {"--site", "https:///"},
      {"--site", ""},
      {"--ca-file", "/nonexistent/ca.pem"},
      {"--site", "https://127.0.0.1", "--ca-file", "/nonexistent/ca.pem"},
  };
  for (const Args& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_FALSE(ParseStartOptions(args).error.empty());
  }
}

// An option that is not given is expected as DefaultSiteOrigin() or an empty CA file.
TEST_F(StartOptionsTest, ReadsTheLeadingOptionsAndKeepsTheRest) {
  struct Case {
    Args args;
    Text origin;
    std::string caFile;
    Args rest;
  };
  // Options are read only up to the first argument that is not one of them, or up to "--". The
  // last --site wins, and a trailing slash is dropped.
  const Case cases[] = {
      {{}, DefaultSiteOrigin(), "", {}},
      {{"--site", "https://127.0.0.1:8443"}, "https://127.0.0.1:8443", "", {}},
      {{"--site=https://127.0.0.1:8443/"}, "https://127.0.0.1:8443", "", {}},
      {{"--ca-file", pem_, "--site", "https://a.example"}, "https://a.example", pem_, {}},
      {{"--ca-file=" + pem_}, DefaultSiteOrigin(), pem_, {}},
      {{"--ca-file="}, DefaultSiteOrigin(), "", {}},
      {{"--json", "--site", "https://a.example", "room"},
       "https://a.example",
       "",
       {"--json", "room"}},
      {{"room", "--site", "https://a.example"},
       DefaultSiteOrigin(),
       "",
       {"room", "--site", "https://a.example"}},
      {{"--", "--site", "https://a.example"},
       DefaultSiteOrigin(),
       "",
       {"--", "--site", "https://a.example"}},
      {{"--site", "https://a.example", "--site", "https://b.example"}, "https://b.example", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const StartOptions options = ParseStartOptions(c.args);
    EXPECT_EQ(options.error, "");
    EXPECT_EQ(options.siteOrigin, c.origin);
    // "--ca-file=" and an absent option both give "" here.
    EXPECT_EQ(options.caFile, c.caFile);
    EXPECT_EQ(options.arguments, c.rest);
  }
}

}  // namespace
}  // namespace quillane
