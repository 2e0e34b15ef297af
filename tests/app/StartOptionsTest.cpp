// The options both front ends share: the site origin and the CA file, read among the leading
// options; everything else is left to the front end, in order.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/SiteOrigin.h"
#include "app/StartOptions.h"
#include "platform/OwnedFile.h"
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
  platform::OwnedFile file;
  ASSERT_EQ(file.Open(pem, platform::OwnedFile::Mode::Replace), std::nullopt);
  ASSERT_EQ(file.Close(), std::nullopt);
  const StartOptions options = ParseStartOptions({"--ca-file", pem});
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.caFile, pem);
  std::filesystem::remove_all(platform::PathFromUtf8(folder));
}

TEST_F(StartOptionsTest, ReadsTheLeadingOptionsAndKeepsTheRest) {
  struct Case {
    Args args;
    std::optional<Text> origin;         // nullopt: not given
    std::optional<std::string> caFile;  // nullopt: not given
    Args rest;
  };
  const Case cases[] = {
      {{}, std::nullopt, std::nullopt, {}},
      {{"--site", "https://127.0.0.1:8443"}, "https://127.0.0.1:8443", std::nullopt, {}},
      {{"--site=https://127.0.0.1:8443/"}, "https://127.0.0.1:8443", std::nullopt, {}},
      {{"--ca-file", pem_, "--site", "https://a.example"}, "https://a.example", pem_, {}},
      {{"--ca-file=" + pem_}, std::nullopt, pem_, {}},
      {{"--ca-file="}, std::nullopt, "", {}},  // given empty: the system's authorities
      {{"--json", "--site", "https://a.example", "room"},
       "https://a.example",
       std::nullopt,
       {"--json", "room"}},
      {{"room", "--site", "https://a.example"},
       std::nullopt,
       std::nullopt,
       {"room", "--site", "https://a.example"}},
      {{"--", "--site", "https://a.example"},
       std::nullopt,
       std::nullopt,
       {"--", "--site", "https://a.example"}},
      {{"--site", "https://a.example", "--site", "https://b.example"},
       "https://b.example",
       std::nullopt,
       {}},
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

// The one reader of an option's value that both front ends' parsers use: which forms it takes,
// and where it leaves the index (on the last argument it took).
TEST(TakeOptionValue, ReadsBothFormsAndStopsOnTheLastArgumentTaken) {
  struct Case {
    Args args;
    std::string_view name;
    std::optional<std::string> value;
    std::size_t index;  // after the call
    bool missing;
  };
  const Case cases[] = {
      {{"--site", "https://a", "room"}, "--site", "https://a", 1, false},
      {{"--site=https://a", "room"}, "--site", "https://a", 0, false},
      {{"--site="}, "--site", "", 0, false},
      {{"--site"}, "--site", "", 0, true},
      {{"--sites", "x"}, "--site", std::nullopt, 0, false},
      {{"--site-x=1"}, "--site", std::nullopt, 0, false},
      {{"-o", "file.flv"}, "-o", "file.flv", 1, false},
      {{"-o=file.flv"}, "-o", std::nullopt, 0, false},  // a short name has no "=" form
      {{"-o"}, "-o", "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " " + std::string(c.name));
    std::size_t index = 0;
    bool missing = false;
    EXPECT_EQ(TakeOptionValue(c.args, index, c.name, missing), c.value);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(missing, c.missing);
  }
}

TEST(TakeStartOption, TakesTheSiteAndTheCaFileWithTheirValues) {
  const Args args = {"--json", "--site", "https://a", "--ca-file=ca.pem", "--ca-file"};
  Args taken;
  std::size_t index = 0;
  EXPECT_FALSE(TakeStartOption(args, index, taken));
  index = 1;
  EXPECT_TRUE(TakeStartOption(args, index, taken));
  EXPECT_EQ(index, 2u);
  index = 3;
  EXPECT_TRUE(TakeStartOption(args, index, taken));
  EXPECT_EQ(index, 3u);
  index = 4;
  EXPECT_TRUE(
      TakeStartOption(args, index, taken));  // its missing value is ParseStartOptions' to tell
  EXPECT_EQ(taken, (Args{"--site", "https://a", "--ca-file=ca.pem", "--ca-file"}));
  EXPECT_EQ(ParseStartOptions(taken).error, "--ca-file needs a value");
}

}  // namespace
}  // namespace quillane
