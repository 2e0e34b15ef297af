// The saved watch list shared by many writers and readers at once (the window and any number of
// consoles): no change is lost, no reader sees a list that is not whole, nothing that is a list
// is moved aside; and the file is UTF-8 as people write it. Threads stand in for processes: each
// change opens the list's lock afresh, and the system keeps such locks apart within one process
// as between two.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Utf8Path.h"
#include "service/WatchList.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;

class WatchListSharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / (std::string("watch_sharing_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "watch.json";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void WriteBytes(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }

  bool AnythingMovedAside() const {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (platform::PathToUtf8(entry.path().filename()).find(".bad") != std::string::npos)
        return true;
    }
    return false;
  }

  fs::path dir_;
  fs::path path_;
};

TEST_F(WatchListSharingTest, TwoWritersMakingAHundredChangesEachLoseNone) {
  auto adds = [this](const std::string& prefix, std::atomic<int>& failures) {
    for (int i = 0; i < 100; ++i) {
      const WatchListFile list = UpdateWatchList(path_, [&](std::vector<WatchEntry> rooms) {
        return WithRoom(std::move(rooms), {prefix + std::to_string(i), ""});
      });
      if (!list.writable) ++failures;
    }
  };
  std::atomic<int> failures{0};
  std::thread one(adds, "a", std::ref(failures));
  std::thread two(adds, "b", std::ref(failures));
  one.join();
  two.join();
  EXPECT_EQ(failures.load(), 0);
  const WatchListFile list = ReadWatchList(path_);
  EXPECT_EQ(list.problem, "");
  EXPECT_EQ(list.rooms.size(), 200u);
}

TEST_F(WatchListSharingTest, AReaderAgainstAWriterOfListsOfTwoLengthsSeesOnlyWholeLists) {
  std::vector<WatchEntry> many;
  for (int i = 0; i < 200; ++i)
    many.push_back({"room" + std::to_string(i), "超清"});
  const std::vector<WatchEntry> one = {{"solo", ""}};
  ASSERT_EQ(WriteWatchList(path_, one), std::nullopt);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; !done; ++i)
      WriteWatchList(path_, i % 2 == 0 ? many : one);
  });
  int notWhole = 0;
  for (int i = 0; i < 3000; ++i) {
    const WatchListFile read = ReadWatchList(path_);
    if (!read.problem.empty() || (read.rooms != one && read.rooms != many)) ++notWhole;
  }
  done = true;
  writer.join();
  EXPECT_EQ(notWhole, 0) << "reads that were neither list whole";
  EXPECT_FALSE(AnythingMovedAside());
}

TEST_F(WatchListSharingTest, UTF8AsPeopleWriteIt) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<WatchEntry> rooms;
  };
  const Case cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF{\"rooms\": [{\"room\": \"100100\"}]}", {{"100100", ""}}},
      {"past the Basic Multilingual Plane",
       "{\"rooms\": [{\"room\": \"a🎮b\", \"quality\": \"原画\"}]}",
       {{"a🎮b", "原画"}}},
      {"escaped", "{\"rooms\": [{\"room\": \"\\u76f4\\u64ad\"}]}", {{"直播", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(c.bytes);
    const WatchListFile read = ReadWatchList(path_);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.rooms, c.rooms);
    // Round trip: written back and read again as it was, without a mark.
    ASSERT_EQ(WriteWatchList(path_, read.rooms), std::nullopt);
    EXPECT_EQ(ReadWatchList(path_).rooms, c.rooms);
    std::ifstream in(path_, std::ios::binary);
    EXPECT_EQ(in.get(), '{') << "no byte-order mark is written";
  }
}

TEST_F(WatchListSharingTest, AListMovedAsideIsNeverOverwrittenHoweverManyThereAre) {
  for (int n = 1; n <= 1000; ++n)
    std::ofstream(path_.string() + (n == 1 ? ".bad" : ".bad." + std::to_string(n))) << n;
  WriteBytes("{\"rooms\": [");
  const WatchListFile read = ReadWatchList(path_);
  EXPECT_TRUE(read.writable);
  EXPECT_NE(read.problem.find(".bad.1001"), std::string::npos) << read.problem;
  std::ifstream in(path_.string() + ".bad.1000");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "1000");
}

}  // namespace
}  // namespace quillane
