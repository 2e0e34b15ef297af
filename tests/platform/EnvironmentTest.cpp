// Environment variables as UTF-8: a Chinese value, an empty one and a missing one are three
// different answers. (The command line's arguments cross a process boundary in ProcessRunTest.)

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Environment.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillane::platform {
namespace {

// Sets the variable to the UTF-8 `value`, or removes it for nullptr.
void Set(const char* name, const char* value) {
#ifdef _WIN32
  auto wide = [](const char* utf8) {
    std::wstring text(64, L'\0');
    text.resize(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), 64) - 1));
    return text;
  };
  SetEnvironmentVariableW(wide(name).c_str(), value != nullptr ? wide(value).c_str() : nullptr);
#else
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

TEST(Environment, AValueEmptyOrMissing) {
  const char* name = "QUILLANE_PLATFORM_TEST";
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"直播 录像", "直播 录像"},
      {"", ""},
      {nullptr, std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value != nullptr ? value : "(removed)");
    Set(name, value);
    EXPECT_EQ(EnvironmentValue(name), expected);
  }
}

}  // namespace
}  // namespace quillane::platform
