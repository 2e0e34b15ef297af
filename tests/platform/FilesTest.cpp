// Files by their UTF-8 names: opened, found again under the same name, replaced, renamed only
// where nothing is, written through an owned handle that tells when its name no longer names it.

#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "platform/FileReplace.h"
#include "platform/FileSync.h"
#include "platform/OwnedFile.h"

namespace quillane::platform {
namespace {

class Files : public test::TempFolderTest {
 protected:
  // A failed ASSERT here returns only from this helper; the test goes on, and the check after it
  // then fails.
  void Write(const std::string& utf8Path, const std::string& bytes) {
    OwnedFile file;
    ASSERT_EQ(file.Open(utf8Path, OwnedFile::Mode::Replace), std::nullopt) << utf8Path;
    ASSERT_EQ(file.Write(bytes), std::nullopt);
    ASSERT_EQ(file.Close(), std::nullopt);
  }
  std::string Read(const std::string& utf8Path) {
    OwnedFile file;
    std::string bytes;
    // Each call returns a problem on failure and nothing on success, so any failure gives a text
    // that matches no expected content. Reads at most 1 MiB.
    if (file.Open(utf8Path, OwnedFile::Mode::Read) || file.ReadAt(0, 1 << 20, bytes)) {
      return "(cannot open)";
    }
    return bytes;
  }
};

TEST_F(Files, AChineseNameIsTheNameOnDisk) {
  const std::string name = "录像 第1段.flv";
  Write(At(name), "FLV");
  std::vector<std::string> names;
  // Listing the folder proves that the name on disk, read back to UTF-8, is exactly the one given.
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    names.push_back(PathToUtf8(entry.path().filename()));
  EXPECT_EQ(names, std::vector<std::string>{name});
  EXPECT_EQ(Read(At(name)), "FLV");
}

TEST_F(Files, OpeningInAMissingFolderFails) {
  OwnedFile file;
  EXPECT_TRUE(file.Open(At("没有/x.flv"), OwnedFile::Mode::Replace));
  EXPECT_TRUE(file.Open(At("missing.flv"), OwnedFile::Mode::Read));
}

TEST_F(Files, ANewFileIsMadeOnlyWhereNoneIsThere) {
  // `made` goes out of scope at the end of the inner block, so the file is closed before the
  // second CreateNew tries the same name.
  for (const std::string name : {"show.flv.part", "直播.flv.part"}) {
    SCOPED_TRACE(name);
    {
      OwnedFile made;
      ASSERT_EQ(made.Open(At(name), OwnedFile::Mode::CreateNew), std::nullopt);
      ASSERT_EQ(made.Write("first"), std::nullopt);
    }
    OwnedFile again;
    const FileResult taken = again.Open(At(name), OwnedFile::Mode::CreateNew);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->problem, FileProblem::NameTaken);
    EXPECT_EQ(Read(At(name)), "first") << "the file there is left as it was";
  }
  OwnedFile nowhere;
  const FileResult missing = nowhere.Open(At("没有/x.flv"), OwnedFile::Mode::CreateNew);
  ASSERT_TRUE(missing);
  // A missing folder must report some other problem, so the caller can tell the two cases apart.
  EXPECT_NE(missing->problem, FileProblem::NameTaken) << "a missing folder is no name taken";
}

TEST_F(Files, ReplacingPutsTheNewFileInTheOldOnesPlace) {
  const std::pair<std::string, std::string> cases[] = {
      {"show.flv.part", "show.flv"},
      {"直播.flv.part", "直播.flv"},
  };
  for (const auto& [from, to] : cases) {
    SCOPED_TRACE(to);
    Write(At(from), "new");
    // The target is longer than the new content, so a leftover tail would show if the file were
    // overwritten in place instead of replaced.
    Write(At(to), "old and longer");
    const FileResult failed = RenameOver(At(from), At(to));
    // The message after << is evaluated only when the expectation fails, so reason is read only
    // when there is a problem.
    EXPECT_FALSE(failed) << failed->reason;
    EXPECT_EQ(Read(At(to)), "new");
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(At(from))));
    // And where nothing was in the way.
    Write(At(from), "second");
    // The target is removed so that the second rename has nothing in its way.
    std::filesystem::remove(PathFromUtf8(At(to)));
    EXPECT_FALSE(RenameOver(At(from), At(to)));
    EXPECT_EQ(Read(At(to)), "second");
  }
}

TEST_F(Files, RenamingFromAMissingFileSaysWhy) {
  // Both rename kinds must report a missing source and must not create the target.
  for (const bool replacing : {true, false}) {
    SCOPED_TRACE(replacing);
    const FileResult failed = replacing ? RenameOver(At("gone.part"), At("target.flv"))
                                        : RenameWithoutReplacing(At("gone.part"), At("target.flv"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->problem, FileProblem::Missing);
    EXPECT_FALSE(failed->reason.empty());
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(At("target.flv"))));
  }
}

TEST_F(Files, RenamingWithoutReplacingLeavesAFileInTheWayAsItIs) {
  for (const std::string to : {"show.flv", "直播 (2).flv"}) {
    SCOPED_TRACE(to);
    Write(At("new.part"), "new");
    Write(At(to), "a finished recording");
    const FileResult failed = RenameWithoutReplacing(At("new.part"), At(to));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->problem, FileProblem::NameTaken) << failed->reason;
    EXPECT_EQ(Read(At(to)), "a finished recording");
    EXPECT_EQ(Read(At("new.part")), "new");
    std::filesystem::remove(PathFromUtf8(At(to)));
    // With the obstacle removed, the same rename now succeeds and takes the source away.
    EXPECT_FALSE(RenameWithoutReplacing(At("new.part"), At(to)));
    EXPECT_EQ(Read(At(to)), "new");
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(At("new.part"))));
  }
}

// Trace: "header" plus "-tag1-tag2" makes 16 bytes. WriteAt(0) overwrites the first 6 without
// moving the end, so "-tag3" lands at 16, giving "HEADER-tag1-tag2-tag3". ReadAt(6, 5) gives
// "-tag1", and ReadAt(16, 100) gives the 5 bytes left. Truncate(11) leaves "HEADER-tag1", and the
// next Write appends at 11.
TEST_F(Files, AnOwnedFileIsWrittenReadAndCut) {
  OwnedFile file;
  ASSERT_FALSE(file.Open(At("录像.part"), OwnedFile::Mode::CreateNew));
  EXPECT_FALSE(file.Write("header"));
  EXPECT_FALSE(file.Write("-tag1-tag2"));
  EXPECT_FALSE(file.WriteAt(0, "HEADER"));
  EXPECT_FALSE(file.Write("-tag3"));
  std::string read;
  EXPECT_FALSE(file.ReadAt(6, 5, read));
  EXPECT_EQ(read, "-tag1");
  EXPECT_FALSE(file.ReadAt(16, 100, read));
  EXPECT_EQ(read, "-tag3") << "a read past the end gives what there is";
  EXPECT_FALSE(file.Truncate(11));
  EXPECT_FALSE(file.Write("+"));
  EXPECT_FALSE(file.Sync());
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(Read(At("录像.part")), "HEADER-tag1+");
}

TEST_F(Files, AnOwnedFileIsMadeOnlyWhereNoneIsThereUnlessItReplaces) {
  Write(At("taken.part"), "someone else's");
  OwnedFile file;
  const FileResult failed = file.Open(At("taken.part"), OwnedFile::Mode::CreateNew);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->problem, FileProblem::NameTaken);
  EXPECT_EQ(Read(At("taken.part")), "someone else's");
  // Replace mode takes the name even though a file is there, and overwrites it.
  ASSERT_FALSE(file.Open(At("taken.part"), OwnedFile::Mode::Replace));
  EXPECT_FALSE(file.Write("mine"));
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(Read(At("taken.part")), "mine");
  // The same object opens again after Close; CreateNew in a missing folder reports Missing, not
  // NameTaken.
  const FileResult missing = file.Open(At("没有/x.part"), OwnedFile::Mode::CreateNew);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->problem, FileProblem::Missing);
}

TEST_F(Files, AnOwnedFileKnowsWhetherItsNameStillNamesIt) {
  const std::filesystem::path sub = folder_ / "录像";
  std::filesystem::create_directories(sub);
  const std::string name = PathToUtf8(sub / "show.flv.part");
  OwnedFile file;
  ASSERT_FALSE(file.Open(name, OwnedFile::Mode::CreateNew));
  ASSERT_FALSE(file.Write("bytes"));
  EXPECT_TRUE(file.StillAt(name));
  // Another program may read it while it is written.
  EXPECT_EQ(Read(name), "bytes");

  // Moved away: the name names nothing, and the open file still reads.
  std::filesystem::rename(PathFromUtf8(name), sub / "moved.flv");
  // After the rename the name no longer leads to this file, yet the open handle can still read it.
  EXPECT_FALSE(file.StillAt(name));
  std::string read;
  EXPECT_FALSE(file.ReadAt(0, 5, read));
  EXPECT_EQ(read, "bytes");

  // Another file under the name is not this one.
  Write(name, "another");
  // A new file under the old name is a different file, so StillAt stays false.
  EXPECT_FALSE(file.StillAt(name));
  EXPECT_FALSE(file.Close());
}

TEST_F(Files, AFolderIsSynced) {
  // No problem returned means the folder was synced.
  EXPECT_FALSE(SyncFolder(PathToUtf8(folder_)));
}

}  // namespace
}  // namespace quillane::platform
