// The console's board of a watch: a line per change of a room's state, and on a terminal a block
// of one row per room under those lines, erased by exactly the rows it drew and drawn with
// wrapping off, so that a row wider than the terminal never leaves a line behind.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/WatchBoard.h"

namespace quillane {
namespace {

constexpr const char* kEraseLine = "\x1b[1A\x1b[2K";
constexpr const char* kWrapOff = "\x1b[?7l";
constexpr const char* kWrapOn = "\x1b[?7h";

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

bool IsClockTime(const std::string& text) {
  static const std::string kShape = "00:00:00";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == ':' ? text[i] != ':' : !digit) return false;
  }
  return true;
}

JobEvent Recording(const std::string& room, const std::string& file) {
  StateChanged change;
  change.state = JobState::Recording;
  change.file = file;
  return {1, room, change};
}

TEST(WatchBoard, WithoutATerminalALinePerChangeAndNothingElse) {
  std::ostringstream err;
  WatchBoard board(err, false, {"100100", "200200"});
  board.Apply(Recording("100100", "100100/a.flv"));
  board.Redraw();
  board.Finish();
  // "quillane-cli: HH:MM:SS 100100 recording 100100/a.flv\n", the time any time.
  const std::string text = err.str();
  const std::string prefix = "quillane-cli: ";
  const std::string rest = " 100100 recording 100100/a.flv\n";
  ASSERT_EQ(text.size(), prefix.size() + 8 + rest.size()) << text;
  EXPECT_EQ(text.substr(0, prefix.size()), prefix);
  EXPECT_EQ(text.substr(prefix.size() + 8), rest);
  EXPECT_TRUE(IsClockTime(text.substr(prefix.size(), 8))) << text;
}

TEST(WatchBoard, OnATerminalTheBlockIsErasedByTheRowsItDrew) {
  std::ostringstream err;
  WatchBoard board(err, true, {"100100", "200200", "300300"});
  board.Redraw();
  EXPECT_EQ(Count(err.str(), kEraseLine), 0u) << "nothing drawn yet to erase";
  err.str("");

  // A change: the block goes, the line comes, the block comes back under it.
  board.Apply(Recording("200200", "200200/" + std::string(300, 'x') + ".flv"));
  const std::string changed = err.str();
  EXPECT_EQ(Count(changed, kEraseLine), 3u);
  const std::size_t line = changed.find(" 200200 recording 200200/");
  const std::size_t block = changed.find(kWrapOff);
  ASSERT_NE(line, std::string::npos) << changed;
  ASSERT_NE(block, std::string::npos) << changed;
  EXPECT_LT(line, block) << "the change's line above the block, wrapping as any line";
  const std::string drawn = changed.substr(block);
  EXPECT_EQ(Count(drawn, "\n"), 3u) << "a row per room";
  EXPECT_NE(drawn.find("  100100  watching\n"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("  200200  recording  200200/xxx"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.substr(drawn.size() - std::string(kWrapOn).size()), kWrapOn)
      << "wrapping back on after the block";
  err.str("");

  board.Redraw();
  EXPECT_EQ(Count(err.str(), kEraseLine), 3u);
  EXPECT_EQ(Count(err.str(), "\n"), 3u);
  err.str("");

  // Finished: the block stays, and nothing erases it any more.
  board.Finish();
  board.Apply(Recording("100100", "100100/b.flv"));
  EXPECT_EQ(Count(err.str(), kEraseLine), 0u);
}

TEST(WatchBoard, ARoomSaysWhileItsPartIsMadeIntoMp4) {
  std::ostringstream err;
  WatchBoard board(err, true, {"100100"});
  board.Apply(Recording("100100", "100100/a-002.flv"));
  board.Apply({1, "100100", ConversionBegan{"100100/a-001.flv"}});
  EXPECT_NE(err.str().find("converting 100100/a-001.flv to MP4\n"), std::string::npos) << err.str();
  const std::size_t converting = err.str().rfind("  100100  recording  100100/a-002.flv");
  ASSERT_NE(converting, std::string::npos) << err.str();
  EXPECT_NE(err.str().find("converting to MP4\n", converting), std::string::npos) << err.str();

  err.str("");
  board.Apply({1, "100100", ConversionEnded{"100100/a-001.flv", "100100/a-001.mp4", {}, {}}});
  EXPECT_NE(err.str().find("MP4 made: 100100/a-001.mp4\n"), std::string::npos) << err.str();
  const std::size_t row = err.str().rfind("  100100  recording");
  ASSERT_NE(row, std::string::npos);
  EXPECT_EQ(err.str().find("converting to MP4", row), std::string::npos) << err.str();
}

}  // namespace
}  // namespace quillane
