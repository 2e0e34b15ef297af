// A recording's file that vanishes while it is written (removed, moved with its folder, another
// file put in its place) is written again whole under its name, at once, and the recording goes
// on there.

#include <gtest/gtest.h>

#include <fstream>

#include "record/RecordingFile.h"
#include "support/SyntheticFlv.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;

class RecordingFileVanishes : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = support::TestFolder("recording_file_vanishes_");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(RecordingFileVanishes, AFileThatVanishesIsWrittenAgainWholeUnderItsName) {
  struct Case {
    const char* name;
    // vanish receives the watched folder and the path of the part file.
    void (*vanish)(const fs::path& folder, const fs::path& part);
    bool folder;  // Windows removes and moves no folder that holds an open file
  };
  const Case cases[] = {
      {"its folder removed",
       [](const fs::path& folder, const fs::path&) { fs::remove_all(folder); }, true},
      {"its folder moved",
       [](const fs::path& folder, const fs::path&) {
         fs::rename(folder, folder.parent_path() / "moved");
       },
       true},
      {"the file moved",
       [](const fs::path& folder, const fs::path& part) { fs::rename(part, folder / "moved"); },
       false},
      {"another file put in its place",
       [](const fs::path& folder, const fs::path& part) {
         fs::rename(part, folder / "moved");
         std::ofstream(part) << "someone else's";
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    if (c.folder) continue;
#endif
    // A folder name outside ASCII, so the restore is also tried with such a path.
    const fs::path folder = dir_ / "录像";
    fs::create_directories(folder);
    std::vector<FileNotice> notices;
    RecordingFile file(folder / "show.flv", RecordingFile::FinalName::Free,
                       [&](const FileNotice& notice) { notices.push_back(notice); });
    ASSERT_TRUE(file.Append(support::FlvHeader()));
    std::string expected = support::FlvHeader();
    const std::string big = support::AvcFrame(true, std::string(600'000, 'k'));
    // Two large tags write the buffer out: the first before the file vanishes, the second after.
    ASSERT_TRUE(file.AppendTag(9, 0, big));
    ASSERT_TRUE(file.AppendTag(9, 40, big));
    expected += support::FlvTagBytes(9, 0, big) + support::FlvTagBytes(9, 40, big);
    // After this the part file is gone from its path, or another file holds that path.
    c.vanish(folder, file.PartPath());
    // The third append still succeeds, and expected holds all three tags, so the tags that left
    // with the old file are written again from the start.
    ASSERT_TRUE(file.AppendTag(9, 80, big)) << file.Error();
    expected += support::FlvTagBytes(9, 80, big);
    // Exactly one Restored notice, naming the part path, comes with this append.
    ASSERT_EQ(notices.size(), 1u) << "told at once, at the next write";
    EXPECT_EQ(notices[0].kind, FileNotice::Kind::Restored);
    EXPECT_EQ(notices[0].file, file.PartPath());
    EXPECT_TRUE(fs::exists(file.PartPath()));
    ASSERT_TRUE(file.Finish()) << file.Error();
    EXPECT_EQ(support::ReadWholeFile(file.Target()), expected);
    // The file is finished in the original folder, not where the old file or folder was moved.
    EXPECT_EQ(file.Target().parent_path(), folder);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

// Nothing is appended after the move, so Finish is where the loss is found; it still writes the
// header and the tag under the name and gives one notice.
TEST_F(RecordingFileVanishes, AFileThatVanishesBeforeItsLastWriteIsFoundAsItCloses) {
  const fs::path folder = dir_ / "gone";
  fs::create_directories(folder);
  int notices = 0;
  RecordingFile file(folder / "show.flv", RecordingFile::FinalName::Free,
                     [&](const FileNotice&) { ++notices; });
  ASSERT_TRUE(file.Append(support::FlvHeader()));
  ASSERT_TRUE(file.AppendTag(9, 0, support::AvcFrame(true, "k")));
  fs::rename(file.PartPath(), dir_ / "moved away");
  ASSERT_TRUE(file.Finish()) << file.Error();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(support::ReadWholeFile(folder / "show.flv"),
            support::FlvHeader() + support::FlvTagBytes(9, 0, support::AvcFrame(true, "k")));
}

}  // namespace
}  // namespace quillane
