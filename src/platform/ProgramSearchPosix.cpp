/*
 * Looks a program up in a colon-separated PATH the way the shell does, accepting only regular
 * files this process may execute. The search for installed programs finds nothing here.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/ProgramSearch.h"

namespace quillane::platform {
namespace {

// access checks X_OK with the process's real user and group.
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

constexpr std::array<std::string_view, 3> kPlayers = {"mpv", "vlc", "ffplay"};

}  // namespace

std::optional<std::string> FindOnPath(std::string_view program, std::string_view pathVariable) {
  if (program.empty()) return std::nullopt;
  // A name holding "/" is checked as it stands.
  if (program.find('/') != std::string_view::npos) {
    const std::string path(program);
    return IsExecutableFile(path) ? std::optional<std::string>(path) : std::nullopt;
  }
  std::size_t start = 0;
  // The <= lets a trailing ":" produce a last, empty entry: "/usr/bin:" tries "/usr/bin/mpv" and
  // then "./mpv", and an empty PATH tries "./mpv" alone.
  while (start <= pathVariable.size()) {
    std::size_t end = pathVariable.find(':', start);
    if (end == std::string_view::npos) end = pathVariable.size();
    // An empty entry stands for the current directory, as the shell reads it.
    std::string directory(pathVariable.substr(start, end - start));
    if (directory.empty()) directory = ".";
    const std::string candidate = directory + "/" + std::string(program);
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> FindInstalledProgram(std::string_view) {
  return std::nullopt;
}

std::span<const std::string_view> DefaultPlayerNames() {
  return kPlayers;
}

}  // namespace quillane::platform
