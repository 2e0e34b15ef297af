// A recording's file on disk: NAME.part until it is finished, made only where no file of its name
// is, renamed without replacing a finished one unless told to, whole tags only, overwritten in
// place where asked, and kept up to its last whole tag when the disk refuses a write, also the
// write of the last buffered second as a file closes.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "record/FlvReader.h"
#include "record/RecordingFile.h"
#include "record/RecordingOutput.h"
#include "support/SyntheticFlv.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;

class RecordingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = support::TestFolder("recording_file_");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(RecordingFileTest, WrittenAsPartThenRenamed) {
  const fs::path target = dir_ / "show.flv";
  std::string expected = support::FlvHeader();
  {
    RecordingFile file(target, RecordingFile::FinalName::Free);
    ASSERT_TRUE(file.Good()) << file.Error();
    EXPECT_TRUE(file.Empty());
    ASSERT_TRUE(file.Append(support::FlvHeader()));
    for (std::uint32_t i = 0; i < 5; ++i) {
      const std::string data = support::AvcFrame(i == 0, std::string(i * 10, 'x'));
      ASSERT_TRUE(file.AppendTag(9, 0x01000000 + i * 40, data));
      expected += support::FlvTagBytes(9, 0x01000000 + i * 40, data);
    }
    EXPECT_EQ(file.Size(), expected.size());
    EXPECT_TRUE(fs::exists(dir_ / "show.flv.part"));
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(file.Finish()) << file.Error();
  }
  EXPECT_FALSE(fs::exists(dir_ / "show.flv.part"));
  EXPECT_EQ(support::ReadWholeFile(target), expected);
}

TEST_F(RecordingFileTest, AnotherRecordingsPartIsLeftAlone) {
  const fs::path target = dir_ / "show.flv";
  std::ofstream(dir_ / "show.flv.part") << "another recording's";
  RecordingFile taken(target, RecordingFile::FinalName::Free);
  EXPECT_FALSE(taken.Good());
  EXPECT_TRUE(taken.NameTaken());
  EXPECT_EQ(support::ReadWholeFile(dir_ / "show.flv.part"), "another recording's");

  // One that is to replace its name writes beside the other's part, and takes its name at the end.
  RecordingFile replacing(target, RecordingFile::FinalName::Replace);
  ASSERT_TRUE(replacing.Good()) << replacing.Error();
  EXPECT_EQ(replacing.PartPath(), dir_ / "show.flv.2.part");
  ASSERT_TRUE(replacing.Append(support::FlvHeader()));
  ASSERT_TRUE(replacing.Finish()) << replacing.Error();
  EXPECT_EQ(support::ReadWholeFile(dir_ / "show.flv.part"), "another recording's");
  EXPECT_EQ(support::ReadWholeFile(target), support::FlvHeader());

  RecordingFile free(dir_ / "other.flv", RecordingFile::FinalName::Free);
  EXPECT_TRUE(free.Good()) << free.Error();
  EXPECT_FALSE(free.NameTaken());
}

TEST_F(RecordingFileTest, AFileThatAppearedUnderTheNameIsReplacedOnlyWhenAsked) {
  const struct {
    RecordingFile::FinalName finalName;
    const char* finishedAs;
    const char* oldOneHolds;
  } cases[] = {
      {RecordingFile::FinalName::Free, "old (2).flv", "an older recording"},
      {RecordingFile::FinalName::Replace, "old.flv", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.finishedAs);
    const fs::path target = dir_ / "old.flv";
    RecordingFile file(target, c.finalName);
    ASSERT_TRUE(file.Append(support::FlvHeader()));
    // Another recording finishes under the name meanwhile.
    std::ofstream(target) << "an older recording";
    ASSERT_TRUE(file.Finish()) << file.Error();
    EXPECT_EQ(file.Target(), dir_ / c.finishedAs);
    EXPECT_EQ(support::ReadWholeFile(dir_ / c.finishedAs), support::FlvHeader());
    if (c.oldOneHolds != nullptr) {
      EXPECT_EQ(support::ReadWholeFile(target), c.oldOneHolds);
    }
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

TEST_F(RecordingFileTest, OverwritesInPlaceOnDiskAndInTheBuffer) {
  const fs::path target = dir_ / "patched.flv";
  RecordingFile file(target, RecordingFile::FinalName::Free);
  const std::string big(RecordingFile::kBufferSize - 100, 'a');  // reaches the disk soon
  ASSERT_TRUE(file.Append(big));
  ASSERT_TRUE(file.Append(std::string(300, 'b')));      // the first part is on disk by now
  ASSERT_TRUE(file.Overwrite(2, "XY"));                 // on disk
  ASSERT_TRUE(file.Overwrite(big.size() - 1, "ZZ"));    // across disk and buffer
  ASSERT_TRUE(file.Overwrite(big.size() + 298, "WW"));  // in the buffer, at the end
  EXPECT_FALSE(file.Overwrite(big.size() + 299, "VV")) << "it would grow the file";
  ASSERT_TRUE(file.Finish()) << file.Error();
  std::string expected = big + std::string(300, 'b');
  expected.replace(2, 2, "XY");
  expected.replace(big.size() - 1, 2, "ZZ");
  expected.replace(big.size() + 298, 2, "WW");
  EXPECT_EQ(support::ReadWholeFile(target), expected);
}

TEST_F(RecordingFileTest, AFolderThatIsNotThereIsNamed) {
  RecordingFile file(dir_ / "missing" / "show.flv", RecordingFile::FinalName::Free);
  EXPECT_FALSE(file.Good());
  EXPECT_NE(file.Error().find("cannot write \"" + (dir_ / "missing" / "show.flv.part").string() +
                              "\": No such file or directory"),
            std::string::npos)
      << file.Error();
  EXPECT_FALSE(file.Append("x"));
}

TEST_F(RecordingFileTest, DiscardLeavesNothing) {
  RecordingFile file(dir_ / "nothing.flv", RecordingFile::FinalName::Free);
  ASSERT_TRUE(file.Append(support::FlvHeader()));
  file.Discard();
  EXPECT_TRUE(fs::is_empty(dir_));
}

// The file size limit of the process stands in for a full disk: a write past it fails with
// EFBIG (once SIGXFSZ is ignored), as a write to a full disk fails with ENOSPC.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(RecordingFileTest, ARefusedWriteKeepsTheWholeTagsThatReachedTheDisk) {
  const fs::path target = dir_ / "full.flv";
  const std::string tag =
      support::FlvTagBytes(9, 0, support::AvcFrame(true, std::string(5000, 'k')));
  RecordingFile file(target, RecordingFile::FinalName::Free);
  ASSERT_TRUE(file.Good());
  bool refused = false;
  {
    const FileSizeLimit limit(2'500'000);
    ASSERT_TRUE(file.Append(support::FlvHeader()));
    for (int i = 0; i < 2000 && !refused; ++i) {
      refused = !file.AppendTag(9, static_cast<std::uint32_t>(i) * 40,
                                support::AvcFrame(true, std::string(5000, 'k')));
    }
  }
  ASSERT_TRUE(refused) << "the limit was never reached";
  EXPECT_FALSE(file.Good());
  EXPECT_NE(file.Error().find("cannot write \"" + (dir_ / "full.flv.part").string() + "\": "),
            std::string::npos)
      << file.Error();
  EXPECT_FALSE(file.AppendTag(9, 0, "x")) << "nothing more after a refusal";
  EXPECT_TRUE(file.Finish()) << "what reached the disk is kept under the name";
  const std::string kept = support::ReadWholeFile(target);
  ASSERT_GT(kept.size(), support::FlvHeader().size());
  EXPECT_LE(kept.size(), 2'500'000u);
  EXPECT_EQ((kept.size() - support::FlvHeader().size()) % tag.size(), 0u) << "whole tags only";
  int tags = 0;
  FlvReader reader([](std::string_view) { return true; },
                   [&](const FlvTag&) { return ++tags > 0; });
  EXPECT_TRUE(reader.Feed(kept));
  EXPECT_EQ(reader.Pending(), 0u);
}

// What is still buffered goes out as a file closes, at the end of a recording or of a segment:
// a refusal then is a failed write like any other, never a finished recording.
TEST_F(RecordingFileTest, ARefusedWriteAsAFileClosesIsAFailure) {
  const struct {
    const char* name;
    std::optional<std::uint64_t> segmentSize;
  } cases[] = {{"the end of the recording", std::nullopt}, {"a segment's end", 100'000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutputPlan plan;
    plan.nameTemplate = (dir_ / "closing.flv").string();
    plan.replace = true;
    plan.segmentSize = c.segmentSize;
    RecordingOutput output(plan);
    ASSERT_TRUE(output.Good()) << output.Error();
    auto video = [&](std::int64_t time, bool key) {
      JoinedTag tag;
      tag.type = 9;
      tag.time = time;
      const std::string data = support::AvcFrame(key, std::string(2000, 'f'));
      tag.data = data;
      tag.keyFrame = key;
      return output.WriteTag(tag);
    };
    {
      // 150 kB of frames, less than the buffer holds and within its second, on a disk that takes
      // 50 kB.
      const FileSizeLimit limit(50'000);
      for (int i = 0; i < 75; ++i)
        video(i * 40, i % 25 == 0);
      output.Finish();
    }
    EXPECT_FALSE(output.Good());
    EXPECT_NE(output.Error().find("cannot write \"" + (dir_ / "closing").string()),
              std::string::npos)
        << output.Error();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

}  // namespace
}  // namespace quillane
