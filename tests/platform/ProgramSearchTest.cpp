// Finding a program on PATH as the system's shell finds it, and a player where it installs
// itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempFolder.h"
#include "platform/ProgramSearch.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace quillane::platform {
namespace {

class ProgramSearch : public test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::create_directories(folder_ / "first");
    std::filesystem::create_directories(folder_ / "second");
  }
  // Writes a one-line shell script at `relative` inside the test's folder and returns its UTF-8
  // path. On POSIX, `executable` picks mode 0755 or 0644, so the search's check of the execute bit
  // can be tested; on Windows the flag is unused.
  std::string Make(const std::string& relative, bool executable = true) {
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before chmod or the search looks at it.
    std::ofstream(PathFromUtf8(At(relative))) << "#!/bin/sh\n";
#ifndef _WIN32
    chmod(At(relative).c_str(), executable ? 0755 : 0644);
#else
    (void)executable;
#endif
    return At(relative);
  }
};

#ifndef _WIN32

TEST_F(ProgramSearch, TheFirstExecutableFileOnThePath) {
  const std::string path = At("first") + ":" + At("second");
  // This copy comes first on the path but lacks the execute bit, so the search must go on to
  // "second".
  Make("first/vlc", false);  // not executable: skipped
  const std::string secondVlc = Make("second/vlc");
  EXPECT_EQ(FindOnPath("vlc", path), secondVlc);
  EXPECT_EQ(FindOnPath("ffplay", path), std::nullopt);
  // The path is empty here, so the result can only come from using the slashed name directly.
  EXPECT_EQ(FindOnPath(secondVlc, ""), secondVlc) << "a name with a slash is a path of its own";
  // A slashed name is not searched for on the path, so a non-executable file there gives nothing.
  EXPECT_EQ(FindOnPath(At("first/vlc"), path), std::nullopt);
  std::filesystem::create_directories(folder_ / "first/ffplay");  // a directory is no program
  EXPECT_EQ(FindOnPath("ffplay", path), std::nullopt);
  EXPECT_EQ(FindOnPath("", path), std::nullopt);
  // Outside Windows the installed-program search is expected to find nothing for a player absent
  // from known places.
  EXPECT_EQ(FindInstalledProgram("mpv"), std::nullopt) << "packages put players on PATH";
}

#else

// An environment variable set for the time of one test.
class ScopedVariable {
 public:
  // GetEnvironmentVariableW returns 0 when the variable is unset and a length of at least 32768
  // when the value does not fit. Only a length in between is saved; otherwise the destructor
  // removes the variable.
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t old[32768];
    const DWORD length = GetEnvironmentVariableW(name, old, 32768);
    had_ = length > 0 && length < 32768;
    if (had_) old_.assign(old, length);
    SetEnvironmentVariableW(name, value.c_str());
  }
  // A null value removes the variable, restoring the state of one that was never set.
  ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
  bool had_ = false;
  std::wstring old_;
};

// Whether `found` names the same file as `expected` (both or neither missing): Windows spells a
// path many ways (case, "/" or "\\").
::testing::AssertionResult SameFile(const std::optional<std::string>& found,
                                    const std::optional<std::string>& expected) {
  // When either side is empty, they match only if both are.
  if (!found || !expected) {
    if (found == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "found " << found.value_or("nothing") << ", expected "
                                         << expected.value_or("nothing");
  }
  std::error_code error;
  // equivalent compares the files themselves, so case and separators do not matter; the error_code
  // overload gives false instead of throwing for a missing file.
  if (std::filesystem::equivalent(PathFromUtf8(*found), PathFromUtf8(*expected), error))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "found " << *found << ", expected " << *expected;
}

TEST_F(ProgramSearch, TheFirstProgramOnThePathWithTheExtensionsOfPathext) {
  const ScopedVariable pathExt(L"PATHEXT", L".COM;.EXE;.BAT;.CMD");
  // A quoted entry, an empty entry and an entry ending in a backslash, so each spelling must still
  // yield its folder.
  const std::string path = "\"" + At("first") + "\";;" + At("second") + "\\";
  // This folder comes earlier on the path than second/vlc.exe and must be passed over for it.
  std::filesystem::create_directories(folder_ / "first" / "vlc.exe");  // a folder: no program
  const std::string vlc = Make("second/vlc.exe");
  const std::string tool = Make("first/tool.cmd");
  Make("first/readme.txt");
  struct Case {
    std::string program;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"vlc", vlc},
      {"VLC.EXE", vlc},
      {"vlc.exe", vlc},
      {"tool", tool},
      {"readme.txt", std::nullopt},  // not one of PATHEXT's extensions
      {"readme", std::nullopt},
      {"mpv", std::nullopt},
      {At("second") + "\\vlc", vlc},
      {At("second") + "/vlc.exe", vlc},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_TRUE(SameFile(FindOnPath(c.program, path), c.found));
  }
}

TEST_F(ProgramSearch, PlayersAreFoundInAppPathsAndProgramFiles) {
  std::filesystem::create_directories(folder_ / "Programs" / "mpv");
  const std::string mpv = Make("Programs/mpv/mpv.exe");
  std::filesystem::create_directories(folder_ / "Programs" / "VideoLAN" / "VLC");
  const std::string vlc = Make("Programs/VideoLAN/VLC/vlc.exe");
  const ScopedVariable programFiles(L"ProgramFiles", PathFromUtf8(At("Programs")).wstring());
  // Pointed at a folder that does not exist, so only the folder set as ProgramFiles can supply the
  // players.
  const ScopedVariable programW6432(L"ProgramW6432", L"C:\\nowhere");
  EXPECT_TRUE(SameFile(FindInstalledProgram("mpv"), mpv));
  EXPECT_TRUE(SameFile(FindInstalledProgram("VLC"), vlc));
  EXPECT_EQ(FindInstalledProgram("PotPlayerMini64"), std::nullopt);

  // The App Paths entry a player's installer writes.
  const std::string player = Make("elsewhere player.exe");
  const wchar_t* key =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\quillane-test-player.exe";
  // Quoted because the player's file name holds a space.
  const std::wstring value = L"\"" + PathFromUtf8(player).wstring() + L"\"";
  // The size is in bytes and counts the terminating null.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, nullptr, REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  EXPECT_TRUE(SameFile(FindInstalledProgram("quillane-test-player"), player));
  EXPECT_TRUE(SameFile(FindInstalledProgram("quillane-test-player.exe"), player));
  // Once the key is gone the name is no longer found, which shows the earlier results came from
  // App Paths.
  RegDeleteKeyW(HKEY_CURRENT_USER, key);
  EXPECT_EQ(FindInstalledProgram("quillane-test-player"), std::nullopt);
}

#endif

}  // namespace
}  // namespace quillane::platform
