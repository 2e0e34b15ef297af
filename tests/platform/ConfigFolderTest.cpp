// Where the user's settings live.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ConfigFolder.h"
#include "platform/Environment.h"
#include "platform/Utf8Path.h"

namespace quillane::platform {
namespace {

#ifndef _WIN32

// Sets (or, for nullptr, removes) a variable for the time of one case.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name), old_(EnvironmentValue(name)) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ConfigFolder, XdgConfigHomeElseTheHomeFoldersConfig) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::filesystem::path> folder;
  };
  const Case cases[] = {
      {"/x/config", "/home/u", "/x/config/quillane"},
      {nullptr, "/home/u", "/home/u/.config/quillane"},
      {"", "/home/u", "/home/u/.config/quillane"},
      {"relative/config", "/home/u", "/home/u/.config/quillane"},  // invalid, so ignored
      {"/x/config", nullptr, "/x/config/quillane"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    const ScopedVariable xdg("XDG_CONFIG_HOME", c.xdg);
    const ScopedVariable home("HOME", c.home);
    EXPECT_EQ(UserConfigFolder(), c.folder);
  }
}

#else

TEST(ConfigFolder, TheRoamingApplicationDataFoldersQuillane) {
  const std::optional<std::filesystem::path> folder = UserConfigFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->filename(), "Quillane");
  const std::optional<std::string> appData = EnvironmentValue("APPDATA");
  ASSERT_TRUE(appData);
  EXPECT_TRUE(std::filesystem::equivalent(folder->parent_path(), PathFromUtf8(*appData)));
}

#endif

}  // namespace
}  // namespace quillane::platform
