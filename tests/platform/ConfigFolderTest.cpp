// Where the user's settings live.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/ConfigFolder.h"
#include "platform/Environment.h"
#include "platform/Utf8Path.h"

namespace quillane::platform {
namespace {

#ifndef _WIN32

using Environment = std::map<std::string, std::string>;

// The returned lookup refers to the map, which must outlive it; a name missing from the map reads
// as nullptr, like an unset variable.
EnvironmentLookup Lookup(const Environment& environment) {
  return [&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
}

TEST(ConfigFolder, FromXdgConfigHomeElseHome) {
  struct Case {
    Environment environment;
    std::optional<std::filesystem::path> folder;
  };
  // Traces: an absolute XDG_CONFIG_HOME is used with its trailing slashes collapsed, so "/x/cfg//"
  // gives "/x/cfg/quillane". An empty or relative one falls back to HOME plus ".config", and a
  // relative HOME or no HOME at all gives no folder.
  const Case cases[] = {
      {{{"XDG_CONFIG_HOME", "/x/cfg"}, {"HOME", "/home/u"}}, "/x/cfg/quillane"},
      {{{"XDG_CONFIG_HOME", "/x/cfg//"}}, "/x/cfg/quillane"},
      {{{"XDG_CONFIG_HOME", "/"}}, "/quillane"},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config/quillane"},
      {{{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u/"}}, "/home/u/.config/quillane"},
      {{{"HOME", "/"}}, "/.config/quillane"},
      {{{"HOME", "home/u"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.environment));
    EXPECT_EQ(UserConfigFolder(Lookup(c.environment)), c.folder);
  }
}

// Sets (or, for nullptr, removes) a variable for the time of one case.
class ScopedVariable {
 public:
  // The old value is read before it is changed, so the destructor can put it back, or remove the
  // variable if there was none.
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
    // Destroyed in reverse order, home first and then xdg, each restoring its own variable after
    // the case.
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
  // equivalent compares the entries on disk, so two spellings of the same folder still match.
  EXPECT_TRUE(std::filesystem::equivalent(folder->parent_path(), PathFromUtf8(*appData)));
}

#endif

}  // namespace
}  // namespace quillane::platform
