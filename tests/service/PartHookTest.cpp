// The program run on each finished part: the part's path arrives as its last argument, whole
// whatever it holds (a space, Chinese characters), never through a shell; how the program ended
// and what it wrote on stderr come back; parts are handed over one at a time, in order, and a
// hook that ends runs what is queued first.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/Utf8Path.h"
#include "service/PartHook.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;

class PartHookTest : public ::testing::Test {
 protected:
  // Each test gets its own folder named with Chinese characters, a space and the test name, so
  // every path handed to the hook contains both. The folder is emptied first in case an earlier
  // run left files behind.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(::testing::TempDir()) /
              platform::PathFromUtf8(std::string("录像 hook_") + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // This uses the error_code overload, so a failed cleanup cannot throw out of TearDown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // A hook whose reports are kept.
  std::unique_ptr<PartHook> Hook(std::vector<std::string> words) {
    // Every report is checked against job 7 and room "100100", the values each test passes to
    // PartDone. It is then stored under the mutex and waiters are woken.
    return std::make_unique<PartHook>(std::move(words), "",
                                      [this](JobId job, const std::string& room, HookRan ran) {
                                        const std::lock_guard lock(mutex_);
                                        EXPECT_EQ(job, 7u);
                                        EXPECT_EQ(room, "100100");
                                        ran_.push_back(std::move(ran));
                                        reported_.notify_all();
                                      });
  }

  HookRan WaitForRun(std::size_t n) {
    // Blocks until at least n reports have arrived and returns the nth, counting from 1. There is
    // no timeout, so a hook that never reports leaves the test waiting.
    std::unique_lock lock(mutex_);
    reported_.wait(lock, [&] { return ran_.size() >= n; });
    return ran_[n - 1];
  }

  // The words the probe wrote down, each ended by a zero byte.
  static std::vector<std::string> WrittenDown(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    std::string word;
    // Text after the last zero byte is dropped, so only complete words are returned.
    for (const char c : bytes) {
      if (c == '\0') {
        words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return words;
  }

  fs::path folder_;
  std::mutex mutex_;
  std::condition_variable reported_;
  std::vector<HookRan> ran_;
};

TEST_F(PartHookTest, EachPartsPathArrivesWholeAsTheLastArgumentInOrder) {
  const fs::path first = folder_ / platform::PathFromUtf8("第一 部分 001.flv");
  const fs::path second = folder_ / platform::PathFromUtf8("第二 部分 $HOME;&.flv");
  const fs::path written = folder_ / "args";
  const std::string probe = QUILLANE_PLATFORM_PROBE;
  // The probe writes down the words after its own "args" and file arguments. The expected words
  // are therefore "--to", "a b", and then the part path that the hook appends last.
  auto hook = Hook({probe, "args", platform::PathToUtf8(written), "--to", "a b"});

  hook->PartDone(7, "100100", first);
  const HookRan ran = WaitForRun(1);
  EXPECT_TRUE(ran.end.started) << ran.end.how;
  EXPECT_EQ(ran.end.exitStatus, 0) << ran.end.how;
  EXPECT_EQ(ran.file, first);
  EXPECT_EQ(ran.program, probe);
  EXPECT_EQ(WrittenDown(written),
            (std::vector<std::string>{"--to", "a b", platform::PathToUtf8(first)}));

  hook->PartDone(7, "100100", second);
  WaitForRun(2);
  // Only the second path is there, so each run rewrites the file. The "$HOME;&" characters arrive
  // as written, which shows that no shell expanded them.
  EXPECT_EQ(WrittenDown(written),
            (std::vector<std::string>{"--to", "a b", platform::PathToUtf8(second)}));
}

TEST_F(PartHookTest, ItsExitStatusAndStderrComeBackAndQueuedPartsRunBeforeItEnds) {
  // The probe is told to write "upload refused\n" on stderr and end with status 4, which is what
  // every report below must show.
  auto hook = Hook({QUILLANE_PLATFORM_PROBE, "complain", "upload refused\n", "1", "4"});
  for (int i = 0; i < 3; ++i)
    hook->PartDone(7, "100100", folder_ / ("part" + std::to_string(i) + ".flv"));
  hook.reset();  // waits for the three
  // No WaitForRun is needed: the hook's destruction ran all three queued parts before returning,
  // so ran_ is already complete.
  ASSERT_EQ(ran_.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ran_[i].file, folder_ / ("part" + std::to_string(i) + ".flv")) << "in order";
    EXPECT_EQ(ran_[i].end.exitStatus, 4);
    EXPECT_EQ(ran_[i].end.how, "exited with 4");
    EXPECT_EQ(ran_[i].end.errors, "upload refused\n");
  }
}

TEST_F(PartHookTest, AProgramThatDoesNotStartSaysWhy) {
  // The path names a program that does not exist. A report still arrives, with started false and a
  // reason naming the failure.
  auto hook = Hook({platform::PathToUtf8(folder_ / "no such uploader")});
  hook->PartDone(7, "100100", folder_ / "a.flv");
  const HookRan ran = WaitForRun(1);
  EXPECT_FALSE(ran.end.started);
  EXPECT_NE(ran.end.how.find("did not start"), std::string::npos) << ran.end.how;
}

TEST_F(PartHookTest, ACommandIsSplitAsAShellSplitsItAndNothingElseIsACommand) {
  struct Case {
    const char* command;
    std::optional<std::vector<std::string>> words;
  };
  // The cases show shell-like splitting. Single quotes keep a space and Chinese text together, a
  // backslash pair inside double quotes becomes one backslash, and "$HOME;" stays a literal word.
  // An unterminated quote, blanks only, or empty input all give nullopt.
  const Case cases[] = {
      {"rclone move --to 'remote:直播 录像'", {{"rclone", "move", "--to", "remote:直播 录像"}}},
      {"\"C:\\\\Program Files\\\\up.exe\" -q", {{"C:\\Program Files\\up.exe", "-q"}}},
      {"echo $HOME; rm -rf x", {{"echo", "$HOME;", "rm", "-rf", "x"}}},
      {"'unterminated", std::nullopt},
      {"   ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(PartHook::Words(c.command), c.words);
  }
}

}  // namespace
}  // namespace quillane
