// The options both front ends share: the site origin and the CA file, read among the leading
// options; everything else is left to the front end, in order.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/ProgramState.h"
#include "app/StartOptions.h"
#include "platform/FileOpen.h"
#include "platform/Utf8Path.h"

namespace quillane {
namespace {

using Args = std::vector<std::string>;

// Each test has a CA file of its own (ctest runs the tests of this fixture side by side).
class StartOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "start_options_test_XXXXXX";
    const int fd = mkstemp(pattern.data());
    ASSERT_GE(fd, 0) << "cannot make a temporary file";
    const char content[] = "-----BEGIN CERTIFICATE-----\n";
    ASSERT_EQ(write(fd, content, sizeof content - 1), static_cast<ssize_t>(sizeof content - 1));
    close(fd);
    pem_ = pattern;
  }
  void TearDown() override {
    if (!pem_.empty()) std::remove(pem_.c_str());
  }

  std::string pem_;
};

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

// The command line is UTF-8; on Windows a narrow file call would read the name in the ANSI code
// page and miss the file.
TEST_F(StartOptionsTest, ACaFileWithAChineseNameIsRead) {
  const std::string folder = testing::TempDir() + "证书 目录";
  const std::string pem = folder + "/根证书.pem";
  std::filesystem::create_directories(platform::PathFromUtf8(folder));
  ASSERT_TRUE(platform::OpenFile(pem, "wb"));
  const StartOptions options = ParseStartOptions({"--ca-file", pem});
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.caFile, pem);
  std::filesystem::remove_all(platform::PathFromUtf8(folder));
}

TEST_F(StartOptionsTest, ReadsTheLeadingOptionsAndKeepsTheRest) {
  struct Case {
    Args args;
    Text origin;
    std::string caFile;
    Args rest;
  };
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
    EXPECT_EQ(options.caFile, c.caFile);
    EXPECT_EQ(options.arguments, c.rest);
  }
}

}  // namespace
}  // namespace quillane
