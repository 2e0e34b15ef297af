// The rules for handing an address to a player: which addresses, how a named player's command
// line splits into words, and where a player is found.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>

#include "app/Player.h"
#include "support/TestFiles.h"
#include "text/CommandWords.h"

namespace quillane {
namespace {

using Words = std::vector<std::string>;

TEST(Player, OnlyHttpAndHttpsAddressesGoToAPlayer) {
  const std::pair<const char*, bool> cases[] = {
      {"https://a.example/x.flv?k=1", true},
      {"http://a.example/x.flv", true},
      {"HTTPS://A.EXAMPLE/x.flv", true},
      {"file:///etc/passwd", false},
      {"--vo=null", false},
      {"", false},
      {"ftp://a.example/x", false},
      {"https:/a", false},
      {" https://a.example/x", false},
      {"rtmp://a.example/live", false},
  };
  for (const auto& [address, playable] : cases) {
    SCOPED_TRACE(address);
    EXPECT_EQ(IsPlayableAddress(address), playable);
  }
}

TEST(Player, CommandLinesSplitAsAShellSplitsWordsWithoutExpanding) {
  struct Case {
    const char* command;
    std::optional<Words> words;
  };
  const Case cases[] = {
      {"mpv", Words{"mpv"}},
      {"mpv --no-config --vo=null", Words{"mpv", "--no-config", "--vo=null"}},
      {"  mpv\t --fs  ", Words{"mpv", "--fs"}},
      {"'my player' --title 'a b'", Words{"my player", "--title", "a b"}},
      {"\"/opt/my player/run\" -x", Words{"/opt/my player/run", "-x"}},
      {"a\\ b c", Words{"a b", "c"}},
      {"say \"\\\"hi\\\" \\\\ \\$HOME \\n\"", Words{"say", "\"hi\" \\ $HOME \\n"}},
      {"echo $HOME `id` ; rm -rf x", Words{"echo", "$HOME", "`id`", ";", "rm", "-rf", "x"}},
      {"a'b'\"c\"d", Words{"abcd"}},
      {"''", Words{""}},
      {"", Words{}},
      {"'unclosed", std::nullopt},
      {"\"unclosed", std::nullopt},
      {"trailing\\", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(SplitCommandWords(c.command), c.words);
  }
}

#ifndef _WIN32  // the programs made here are POSIX ones; tests/platform covers Windows' search

// Each test gets a fresh folder with first and second subfolders, and the whole folder is removed
// afterwards.
class PlayerOnPath : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = support::TestFolder("player_test_");
    std::filesystem::create_directories(dir_ / "first");
    std::filesystem::create_directories(dir_ / "second");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes a shell script at the relative path with mode 0755 or 0644 and returns its full path.
  std::string Make(const std::string& relative, bool executable) {
    const std::filesystem::path path = dir_ / relative;
    std::ofstream(path) << "#!/bin/sh\n";
    chmod(path.c_str(), executable ? 0755 : 0644);
    return path.string();
  }

  std::filesystem::path dir_;
};

// The search itself is platform/ProgramSearch's (tests/platform); here the order of the players.
TEST_F(PlayerOnPath, TheFirstExecutableOfThePathAndTheFirstDefaultPlayer) {
  // A colon-separated search path that lists first before second.
  const std::string path = (dir_ / "first").string() + ":" + (dir_ / "second").string();
  Make("first/vlc", false);  // not executable: skipped
  const std::string secondVlc = Make("second/vlc", true);
  EXPECT_EQ(FindPlayer("vlc", path), secondVlc);
  EXPECT_EQ(FindDefaultPlayer(path), secondVlc) << "no mpv: vlc comes next";
  const std::string mpv = Make("second/mpv", true);
  EXPECT_EQ(FindDefaultPlayer(path), mpv) << "mpv before vlc";
  EXPECT_EQ(FindPlayer("ffplay", path), std::nullopt);
  // A name with a slash is returned as given even with an empty search path, while the default
  // search over an empty path finds nothing.
  EXPECT_EQ(FindPlayer(mpv, ""), mpv) << "a name with a slash is a path of its own";
  EXPECT_EQ(FindDefaultPlayer(""), std::nullopt);
}

#endif

}  // namespace
}  // namespace quillane
