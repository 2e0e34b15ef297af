#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "platform/Environment.h"
#include "platform/WideText.h"

namespace quillane::platform {

// The wide command line, split by the same rules the C runtime uses for argv.
std::vector<std::string> ProgramArguments(int, char*[]) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; words != nullptr && i < count; ++i)
    arguments.push_back(Narrow(words[i]));
  LocalFree(words);
  return arguments;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const std::wstring wideName = Widen(name);
  // An empty value also gives 0: only the error code tells it from a missing one.
  SetLastError(ERROR_SUCCESS);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return Narrow(value);
}

// Windows always sets PATH; without it the installed programs are still found by their
// registration.
std::string ProgramSearchPath() {
  return EnvironmentValue("PATH").value_or("");
}

unsigned long ProcessNumber() {
  return GetCurrentProcessId();
}

}  // namespace quillane::platform
