// The settings file: where it is looked for, what it may name, what makes it ignored (and that it
// is then left as it was), and how the command line's options take precedence over it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/SettingsFile.h"
#include "app/SiteOrigin.h"
#include "app/StartOptions.h"
#include "support/TestFiles.h"
#include "text/Literals.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Each test writes its files into a folder of its own.
class SettingsFileTest : public ::testing::Test {
 protected:
  // remove_all clears anything an earlier aborted run left in the folder. ca.pem holds only a PEM
  // header line, which is enough for the cases that name it to be accepted.
  void SetUp() override {
    dir_ = support::TestFolder("settings_file_");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(Path("ca.pem")) << "-----BEGIN CERTIFICATE-----\n";
  }
  // Removes the folder and everything the test wrote into it.
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Every call overwrites the same settings.json. It is written in binary so UTF-8 and the long
  // runs of spaces reach the file byte for byte.
  std::string Write(const std::string& content) const {
    const std::string path = Path("settings.json");
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Reads the file byte for byte, so a test can check that a read or a refused save left it
  // exactly as written.
  static std::string Content(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
  }

  fs::path dir_;
};

// A file that is not there is not a problem: every member stays nullopt and the problem is empty.
TEST_F(SettingsFileTest, AMissingFileIsNoSettingsAndNoProblem) {
  const SettingsFileRead read = ReadSettingsFile(Path("settings.json"));
  EXPECT_EQ(read.settings.origin, std::nullopt);
  EXPECT_EQ(read.settings.caFile, std::nullopt);
  EXPECT_EQ(read.problem, "");
}

TEST_F(SettingsFileTest, WhatAFileNames) {
  const std::string ca = Path("ca.pem");
  struct Case {
    std::string name, content;
    std::optional<Text> origin;
    std::optional<std::string> caFile;
  };
  const std::vector<Case> cases = {
      {"both", "{\"origin\": \"https://a.example/\", \"caFile\": \"" + ca + "\"}",
       "https://a.example", ca},
      {"only the origin", "{\"origin\": \"https://127.0.0.1:8443\"}", "https://127.0.0.1:8443",
       std::nullopt},
      {"an empty CA file: the system's authorities", "{\"caFile\": \"\"}", std::nullopt, ""},
      {"a CA file named beside the settings file, wherever the program runs",
       "{\"caFile\": \"ca.pem\"}", std::nullopt, ca},
      {"nothing", "  {}\n", std::nullopt, std::nullopt},
      {"members of later versions are left alone",
       "{\"watch\": [1, 2], \"origin\": \"https://a.example\"}", "https://a.example", std::nullopt},
      {"a UTF-8 origin becomes the program's text", "{\"origin\": \"https://直播.example\"}",
       Cp936("https://直播.example"), std::nullopt},
  };
  // Each case overwrites the one settings.json before reading it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SettingsFileRead read = ReadSettingsFile(Write(c.content));
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.settings.origin, c.origin);
    EXPECT_EQ(read.settings.caFile, c.caFile);
  }
}

// A quoted word such as 'nas 2' stays one argument. An unclosed quote or a JSON list is refused.
// An empty string reads as no command (nullopt), not as a problem.
TEST_F(SettingsFileTest, TheProgramRunOnEachPartIsACommandOrTheFileIsIgnored) {
  struct Case {
    std::string name, content;
    std::optional<std::string> onPartDone;
    std::string problem;  // after the path
  };
  const std::vector<Case> cases = {
      {"a command", "{\"onPartDone\": \"upload --to 'nas 2'\"}", "upload --to 'nas 2'", ""},
      {"an empty one: none", "{\"onPartDone\": \"\"}", std::nullopt, ""},
      {"an open quote", "{\"onPartDone\": \"upload 'nas\"}", std::nullopt,
       " names an \"onPartDone\" that is no command"},
      {"a list", "{\"onPartDone\": [\"upload\"]}", std::nullopt,
       " names an \"onPartDone\" that is no command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.content);
    const SettingsFileRead read = ReadSettingsFile(path);
    // Every problem text starts with the file's path; the case holds only the part after it.
    EXPECT_EQ(read.problem, c.problem.empty() ? "" : path + c.problem);
    EXPECT_EQ(read.settings.onPartDone, c.onPartDone);
  }
}

// One bad member drops the whole file. In "plain HTTP", caFile "" is also dropped, and in "a CA
// file that cannot be read" the valid origin is dropped too.
TEST_F(SettingsFileTest, AFileThatCannotBeUsedIsIgnoredWholeAndLeftAsItIs) {
  struct Case {
    std::string name, content, problem;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{\"origin\": \"https://a.example\",", "is no JSON object"},
      {"empty", "", "is no JSON object"},
      {"an array", "[\"https://a.example\"]", "is no JSON object"},
      {"plain HTTP", "{\"origin\": \"http://a.example\", \"caFile\": \"\"}",
       "names no https:// origin: \"http://a.example\""},
      {"an origin without a host", "{\"origin\": \"https:///\"}",
       "names no https:// origin: \"https://\""},
      {"a number for the origin", "{\"origin\": 443}", "names an \"origin\" that is no string"},
      {"a string for a choice", "{\"mp4AfterRecording\": \"yes\"}",
       "names a \"mp4AfterRecording\" that is no boolean"},
      {"null for the CA file", "{\"caFile\": null}", "names a \"caFile\" that is no string"},
      {"a CA file that cannot be read",
       "{\"origin\": \"https://a.example\", \"caFile\": \"/nonexistent/ca.pem\"}",
       "names a CA file that cannot be read: \"/nonexistent/ca.pem\""},
      {"past 64 KiB", "{\"origin\": \"https://a.example\"}" + std::string(64 * 1024, ' '),
       "is larger than 64 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.content);
    const SettingsFileRead read = ReadSettingsFile(path);
    EXPECT_EQ(read.problem, path + " " + c.problem);
    EXPECT_EQ(read.settings.origin, std::nullopt);
    EXPECT_EQ(read.settings.caFile, std::nullopt);
    // The content is compared byte for byte, so any rewrite of a refused file would show.
    EXPECT_EQ(Content(path), c.content) << "the file is only read";
  }
  // A folder at the path gives its own problem, "is no file", not the JSON one.
  fs::create_directories(Path("folder.json"));
  EXPECT_EQ(ReadSettingsFile(Path("folder.json")).problem, Path("folder.json") + " is no file");
}

TEST_F(SettingsFileTest, AChoiceIsSavedWithEveryOtherMemberKept) {
  // No file yet, nor its folder: both are made.
  const std::string fresh = Path("new/quillane/settings.json");
  // nullopt means the save worked. The missing "new/quillane" folders are created along the way.
  ASSERT_EQ(SaveSetting(fresh, kMp4AfterRecordingSetting, true), std::nullopt);
  EXPECT_EQ(ReadSettingsFile(fresh).settings.mp4AfterRecording, true);

  // Saving one boolean must keep the UTF-8 origin, the quoted command and the unknown nested
  // member "later".
  const std::string path = Write(
      "{\"origin\": \"https://直播.example\", \"later\": [1, {\"x\": null}], "
      "\"mp4AfterRecording\": true, \"onPartDone\": \"up 'a b'\"}");
  ASSERT_EQ(SaveSetting(path, kMp4AfterRecordingSetting, false), std::nullopt);
  const SettingsFileRead read = ReadSettingsFile(path);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.settings.mp4AfterRecording, false);
  EXPECT_EQ(read.settings.origin, Cp936("https://直播.example"));
  EXPECT_EQ(read.settings.onPartDone, "up 'a b'");
  // The unknown member is written back without spaces, so the search looks for that compact form.
  EXPECT_NE(Content(path).find("\"later\":[1,{\"x\":null}]"), std::string::npos) << Content(path);
  // Nothing of the write is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

// A truncated file makes SaveSetting return the read problem. Nothing is written over the file.
TEST_F(SettingsFileTest, AChoiceIsNotSavedOverAFileThatIsNoObject) {
  const std::string path = Write("{\"origin\": ");
  const std::optional<std::string> problem = SaveSetting(path, kMp4AfterRecordingSetting, true);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("is no JSON object"), std::string::npos) << *problem;
  EXPECT_EQ(Content(path), "{\"origin\": ");
}

// A command-line option beats the file, and the file beats the built-in default.
TEST_F(SettingsFileTest, TheCommandLineTakesPrecedence) {
  SiteSettings file;
  file.origin = "https://file.example";
  file.caFile = Path("ca.pem");
  struct Case {
    Args args;
    bool withFile;
    Text origin;
    std::string caFile;
  };
  const Case cases[] = {
      {{}, false, DefaultSiteOrigin(), ""},
      {{}, true, "https://file.example", Path("ca.pem")},
      {{"--site", "https://option.example"}, true, "https://option.example", Path("ca.pem")},
      {{"--ca-file="}, true, "https://file.example", ""},  // the system's authorities after all
      {{"--site", "https://option.example", "--ca-file="}, false, "https://option.example", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + (c.withFile ? " with the file" : ""));
    const StartOptions options = ParseStartOptions(c.args);
    ASSERT_EQ(options.error, "");
    // Without the file an empty SiteSettings is passed, so the default origin and "" come from
    // SettingsOf itself.
    const ConnectionSettings settings = SettingsOf(options, c.withFile ? file : SiteSettings{});
    EXPECT_EQ(settings.origin, c.origin);
    EXPECT_EQ(settings.caFile, c.caFile);
  }
}

}  // namespace
}  // namespace quillane
