// Files by their UTF-8 names: opened, found again under the same name, and replaced.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "TempFolder.h"
#include "platform/FileOpen.h"
#include "platform/FileReplace.h"

namespace quillane::platform {
namespace {

class Files : public test::TempFolderTest {
 protected:
  void Write(const std::string& utf8Path, const std::string& bytes) {
    const File file = OpenFile(utf8Path, "wb");
    ASSERT_TRUE(file) << utf8Path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
  }
  std::string Read(const std::string& utf8Path) {
    const File file = OpenFile(utf8Path, "rb");
    if (!file) return "(cannot open)";
    std::string bytes;
    for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get()))
      bytes += static_cast<char>(c);
    return bytes;
  }
};

TEST_F(Files, AChineseNameIsTheNameOnDisk) {
  const std::string name = "录像 第1段.flv";
  Write(At(name), "FLV");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    names.push_back(PathToUtf8(entry.path().filename()));
  EXPECT_EQ(names, std::vector<std::string>{name});
  EXPECT_EQ(Read(At(name)), "FLV");
}

TEST_F(Files, OpeningInAMissingFolderFails) {
  EXPECT_FALSE(OpenFile(At("没有/x.flv"), "wb"));
  EXPECT_FALSE(OpenFile(At("missing.flv"), "rb"));
}

TEST_F(Files, ANewFileIsMadeOnlyWhereNoneIsThere) {
  for (const std::string name : {"show.flv.part", "直播.flv.part"}) {
    SCOPED_TRACE(name);
    {
      const File made = CreateNewFile(At(name));
      ASSERT_TRUE(made);
      ASSERT_EQ(std::fwrite("first", 1, 5, made.get()), 5u);
    }
    errno = 0;
    EXPECT_FALSE(CreateNewFile(At(name)));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Read(At(name)), "first") << "the file there is left as it was";
  }
  EXPECT_FALSE(CreateNewFile(At("没有/x.flv")));
  EXPECT_NE(errno, EEXIST) << "a missing folder is no name taken";
}

TEST_F(Files, ReplacingPutsTheNewFileInTheOldOnesPlace) {
  const std::pair<std::string, std::string> cases[] = {
      {"show.flv.part", "show.flv"},
      {"直播.flv.part", "直播.flv"},
  };
  for (const auto& [from, to] : cases) {
    SCOPED_TRACE(to);
    Write(At(from), "new");
    Write(At(to), "old and longer");
    const FileOutcome outcome = RenameOver(At(from), At(to));
    EXPECT_TRUE(outcome.done) << outcome.reason;
    EXPECT_EQ(Read(At(to)), "new");
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(At(from))));
    // And where nothing was in the way.
    Write(At(from), "second");
    std::filesystem::remove(PathFromUtf8(At(to)));
    EXPECT_TRUE(RenameOver(At(from), At(to)).done);
    EXPECT_EQ(Read(At(to)), "second");
  }
}

TEST_F(Files, ReplacingFromAMissingFileSaysWhy) {
  const FileOutcome outcome = RenameOver(At("gone.part"), At("target.flv"));
  EXPECT_FALSE(outcome.done);
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(At("target.flv"))));
}

}  // namespace
}  // namespace quillane::platform
