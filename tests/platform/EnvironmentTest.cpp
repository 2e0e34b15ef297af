// Environment variables as UTF-8: a Chinese value, an empty one and a missing one are three
// different answers; programs are looked for on PATH, never in the current folder when it is unset.
// (The command line's arguments cross a process boundary in ProcessRunTest.)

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
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), size);
    text.resize(static_cast<std::size_t>(size - 1));  // without the terminating zero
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

TEST(Environment, ProgramsAreLookedForOnPathOrTheSystemsDefault) {
  const std::optional<std::string> saved = EnvironmentValue("PATH");
  Set("PATH", "/opt/a:/opt/b");
  EXPECT_EQ(ProgramSearchPath(), "/opt/a:/opt/b");
#ifndef _WIN32
  // Unset, PATH is not an empty one, which would mean the current folder.
  Set("PATH", nullptr);
  const std::string fallback = ProgramSearchPath();
  EXPECT_FALSE(fallback.empty());
  std::size_t start = 0;
  while (start <= fallback.size()) {
    std::size_t end = fallback.find(':', start);
    if (end == std::string::npos) end = fallback.size();
    const std::string entry = fallback.substr(start, end - start);
    EXPECT_TRUE(!entry.empty() && entry[0] == '/') << "\"" << entry << "\" in " << fallback;
    start = end + 1;
  }
#endif
  Set("PATH", saved ? saved->c_str() : nullptr);
}

}  // namespace
}  // namespace quillane::platform
