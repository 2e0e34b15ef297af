/*
 * Finds programs as cmd.exe would, trying each folder of a semicolon-separated PATH with PATHEXT's
 * extensions. Players missing from PATH are looked for through their App Paths registry entry,
 * then in known folders below Program Files or LOCALAPPDATA\Programs. Names and extensions are
 * compared ignoring ASCII case, and a candidate counts only when it exists and is not a folder.
 */
#include <array>
#include <vector>

#include "platform/Environment.h"
#include "platform/ProgramSearch.h"
#include "platform/WideText.h"

namespace quillane::platform {
namespace {

constexpr std::array<std::string_view, 4> kPlayers = {"mpv", "vlc", "PotPlayerMini64", "ffplay"};

// Where each player's own installer puts it, below a Program Files folder.
struct InstallFolder {
  std::string_view program;
  std::string_view relative;
};
// Each entry is tried under every base folder before the next entry, so PotPlayer's DAUM folder
// wins over its other one.
constexpr std::array<InstallFolder, 4> kInstallFolders = {{
    {"mpv", "mpv\\mpv.exe"},
    {"vlc", "VideoLAN\\VLC\\vlc.exe"},
    {"PotPlayerMini64", "DAUM\\PotPlayer\\PotPlayerMini64.exe"},
    {"PotPlayerMini64", "PotPlayer\\PotPlayerMini64.exe"},
}};

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualIgnoringCase(text.substr(text.size() - end.size()), end);
}

// Empty parts are dropped, so ";;C:\bin;" yields only "C:\bin"; a trailing separator makes one
// empty part, which is dropped too.
std::vector<std::string> Split(std::string_view list, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(separator, start);
    if (end == std::string_view::npos) end = list.size();
    std::string part(list.substr(start, end - start));
    // PATH entries may be quoted ("C:\Program Files\x"), as cmd.exe reads them.
    if (part.size() >= 2 && part.front() == '"' && part.back() == '"')
      part = part.substr(1, part.size() - 2);
    if (!part.empty()) parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::vector<std::string> ProgramExtensions() {
  const std::optional<std::string> pathExt = EnvironmentValue("PATHEXT");
  std::vector<std::string> extensions = Split(pathExt.value_or(""), ';');
  // With PATHEXT unset or empty, these four extensions are used.
  if (extensions.empty()) extensions = {".COM", ".EXE", ".BAT", ".CMD"};
  return extensions;
}

// `path` as it is when it ends in one of the extensions, then with each of them appended.
std::optional<std::string> FindWithExtensions(const std::string& path,
                                              const std::vector<std::string>& extensions) {
  // "C:\tools\mpv.exe" is taken as it is, while "C:\tools\mpv" tries "mpv.COM", then "mpv.EXE" and
  // so on, in PATHEXT's order.
  for (const std::string& extension : extensions) {
    if (EndsWithIgnoringCase(path, extension) && IsFile(path)) return path;
  }
  for (const std::string& extension : extensions) {
    if (IsFile(path + extension)) return path + extension;
  }
  return std::nullopt;
}

// A drive at the start, as in "C:mpv", also names a folder.
bool NamesAFolder(std::string_view program) {
  return program.find_first_of("/\\") != std::string_view::npos ||
         (program.size() >= 2 && program[1] == ':');
}

// Reads the default value of the program's App Paths key, with ".exe" added when missing.
// HKEY_CURRENT_USER is tried first, then HKEY_LOCAL_MACHINE. Only a string value that names an
// existing file counts.
std::optional<std::string> FromAppPaths(std::string_view program) {
  std::string name(program);
  if (!EndsWithIgnoringCase(name, ".exe")) name += ".exe";
  const std::wstring key =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + Widen(name);
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    wchar_t value[MAX_PATH * 2];
    // RegGetValueW takes and returns the size in bytes, not characters.
    DWORD size = sizeof value;
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
      continue;
    }
    std::string path = Narrow(value);
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
      path = path.substr(1, path.size() - 2);
    if (IsFile(path)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> FromProgramFiles(std::string_view program) {
  std::vector<std::string> bases;
  // A variable that is unset or empty adds no base; a folder named by two variables is merely
  // tried twice.
  for (const char* variable : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
    if (auto base = EnvironmentValue(variable); base && !base->empty()) bases.push_back(*base);
  }
  if (auto local = EnvironmentValue("LOCALAPPDATA"); local && !local->empty())
    bases.push_back(*local + "\\Programs");
  for (const InstallFolder& folder : kInstallFolders) {
    if (!EqualIgnoringCase(folder.program, program)) continue;
    for (const std::string& base : bases) {
      const std::string path = base + "\\" + std::string(folder.relative);
      if (IsFile(path)) return path;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindOnPath(std::string_view program, std::string_view pathVariable) {
  if (program.empty()) return std::nullopt;
  const std::vector<std::string> extensions = ProgramExtensions();
  if (NamesAFolder(program)) return FindWithExtensions(std::string(program), extensions);
  for (const std::string& folder : Split(pathVariable, ';')) {
    // No backslash is added after a folder that already ends in one, so "C:\bin\" gives
    // "C:\bin\mpv".
    const bool separated = folder.back() == '\\' || folder.back() == '/';
    if (auto found = FindWithExtensions(folder + (separated ? "" : "\\") + std::string(program),
                                        extensions)) {
      return found;
    }
  }
  return std::nullopt;
}

// A name with a folder in it is a path, not something installed.
std::optional<std::string> FindInstalledProgram(std::string_view program) {
  if (program.empty() || NamesAFolder(program)) return std::nullopt;
  if (auto found = FromAppPaths(program)) return found;
  return FromProgramFiles(program);
}

std::span<const std::string_view> DefaultPlayerNames() {
  return kPlayers;
}

}  // namespace quillane::platform
