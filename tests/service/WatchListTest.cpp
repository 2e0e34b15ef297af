// The saved watch list: written whole and read back (Chinese qualities included), a missing file
// as an empty list, a file that does not parse moved aside and said (never over one moved aside
// before), one that cannot be read left alone and not to be written over, and a write that never
// got to its rename leaving the old list as it was; two processes saving at once never mix lists.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "service/WatchList.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;

class WatchListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = support::TestFolder("watch_list_");
    fs::remove_all(dir_);
    path_ = dir_ / "quillane" / "watch.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  fs::path path_;
};

TEST_F(WatchListTest, WrittenWholeAndReadBack) {
  const std::vector<WatchEntry> rooms = {{"100100", "超清"}, {"lpl", ""}, {"a\"b\\c", "x\ty"}};
  ASSERT_EQ(WriteWatchList(path_, rooms), std::nullopt) << "the folder is made";
  for (const fs::directory_entry& entry : fs::directory_iterator(path_.parent_path())) {
    EXPECT_TRUE(entry.path() == path_ || entry.path() == path_.string() + ".lock")
        << entry.path() << ": nothing but the list and its lock is left in its folder";
  }
  const WatchListFile read = ReadWatchList(path_);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.rooms, rooms);
  EXPECT_NE(support::ReadWholeFile(path_).find("\"quality\": \"超清\""), std::string::npos)
      << "UTF-8 as it is";
}

TEST_F(WatchListTest, AMissingFileIsAnEmptyList) {
  const WatchListFile read = ReadWatchList(path_);
  EXPECT_TRUE(read.rooms.empty());
  EXPECT_EQ(read.problem, "");
}

TEST_F(WatchListTest, AFileThatIsNoListIsMovedAsideNeverOverwritten) {
  const std::string cases[] = {
      "{\"rooms\": [{\"room\": \"1\"},",      // cut short
      "[1, 2, 3]",                            // no rooms
      "{\"rooms\": [{\"quality\": \"x\"}]}",  // a room without its number
      "not json at all",
  };
  // Each broken list in turn: the first is kept as .bad, the next ones beside it, none replaced.
  const std::string asides[] = {".bad", ".bad.2", ".bad.3", ".bad.4"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i]);
    fs::create_directories(path_.parent_path());
    std::ofstream(path_, std::ios::binary) << cases[i];
    const WatchListFile read = ReadWatchList(path_);
    EXPECT_TRUE(read.rooms.empty());
    EXPECT_TRUE(read.writable);
    const std::string aside = path_.string() + asides[i];
    EXPECT_NE(read.problem.find("is not a list of rooms; it was kept as \"" + aside + "\""),
              std::string::npos)
        << read.problem;
    EXPECT_FALSE(fs::exists(path_));
    for (std::size_t j = 0; j <= i; ++j)
      EXPECT_EQ(support::ReadWholeFile(path_.string() + asides[j]), cases[j]) << "kept as it was";
  }
}

TEST_F(WatchListTest, AListThatCannotBeReadIsLeftAloneAndNotToBeWritten) {
  fs::create_directories(path_);  // a folder where the list should be
  const WatchListFile read = ReadWatchList(path_);
  EXPECT_TRUE(read.rooms.empty());
  EXPECT_FALSE(read.writable);
  EXPECT_NE(read.problem.find("the watch list \"" + path_.string() + "\" cannot be read: "),
            std::string::npos)
      << read.problem;
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_FALSE(fs::exists(path_.string() + ".bad")) << "nothing moved aside";
}

TEST_F(WatchListTest, AWriteThatNeverGotToItsRenameLeavesTheOldList) {
  ASSERT_EQ(WriteWatchList(path_, {{"100100", ""}}), std::nullopt);
  // What a crash in the middle of the next write leaves: half a new file beside the list.
  const fs::path leftover = path_.string() + ".new.1";
  std::ofstream(leftover, std::ios::binary) << "{\"rooms\": [{\"room\": \"2";
  const WatchListFile read = ReadWatchList(path_);
  EXPECT_EQ(read.problem, "");
  ASSERT_EQ(read.rooms.size(), 1u);
  EXPECT_EQ(read.rooms[0].room, "100100");
  ASSERT_EQ(WriteWatchList(path_, {{"100100", ""}, {"200200", ""}}), std::nullopt);
  EXPECT_EQ(ReadWatchList(path_).rooms.size(), 2u);
  EXPECT_FALSE(fs::exists(leftover)) << "the next write removes what the crash left";
}

// The window and the console may save at the same moment. Each must replace the list with its
// own list whole; neither may write into the other's half-written file.
TEST_F(WatchListTest, TwoProcessesSavingAtOnceNeverMixTheirLists) {
  const auto listOf = [](const std::string& prefix) {
    std::vector<WatchEntry> rooms;
    for (int i = 0; i < 2000; ++i)
      rooms.push_back({prefix + std::to_string(i), "原画"});
    return rooms;
  };
  const std::vector<WatchEntry> mine = listOf("1"), theirs = listOf("2");
  constexpr int kSaves = 60;
  ASSERT_EQ(WriteWatchList(path_, mine), std::nullopt);

  const pid_t other = fork();
  ASSERT_NE(other, -1);
  if (other == 0) {
    int failed = 0;
    for (int i = 0; i < kSaves; ++i)
      failed += WriteWatchList(path_, theirs) ? 1 : 0;
    _exit(failed == 0 ? 0 : 1);
  }
  int broken = 0;
  for (int i = 0; i < kSaves; ++i) {
    EXPECT_EQ(WriteWatchList(path_, mine), std::nullopt);
    const WatchListFile read = ReadWatchList(path_);
    if (!read.problem.empty() || (read.rooms != mine && read.rooms != theirs)) ++broken;
  }
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's saves";
  EXPECT_EQ(broken, 0) << "reads of the list that were neither list whole";
  const WatchListFile last = ReadWatchList(path_);
  EXPECT_EQ(last.problem, "");
  EXPECT_TRUE(last.rooms == mine || last.rooms == theirs);
}

TEST_F(WatchListTest, RoomsAreAddedOnceAndRemoved) {
  std::vector<WatchEntry> rooms;
  rooms = WithRoom(rooms, {"1", ""});
  rooms = WithRoom(rooms, {"2", "hd"});
  rooms = WithRoom(rooms, {"1", "sd"});
  EXPECT_EQ(rooms, (std::vector<WatchEntry>{{"1", "sd"}, {"2", "hd"}}));
  EXPECT_EQ(WithoutRoom(rooms, "1"), (std::vector<WatchEntry>{{"2", "hd"}}));
  EXPECT_EQ(WithoutRoom(rooms, "3"), rooms);
}

}  // namespace
}  // namespace quillane
