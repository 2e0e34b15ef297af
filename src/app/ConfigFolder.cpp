/*
 * Finds the program's settings folder from the environment. An absolute XDG_CONFIG_HOME wins;
 * otherwise an absolute HOME is used with ".config" added. The program folder name is joined onto
 * whichever one is found.
 */
#include "app/ConfigFolder.h"

namespace quillane {
namespace {

constexpr const char* kProgramFolder = "quillane";

// An absolute folder from the environment variable, without trailing slashes.
std::optional<std::string> AbsoluteFolder(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  std::string folder(value);
  // Trailing slashes are dropped, but a lone "/" stays. For example, "/home/u//" becomes
  // "/home/u".
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

std::string Join(const std::string& folder, const std::string& name) {
  // Joining onto the root adds no second slash: "/" and "quillane" give "/quillane".
  return folder == "/" ? folder + name : folder + "/" + name;
}

}  // namespace

std::optional<std::string> UserConfigFolder(const EnvironmentLookup& environment) {
  if (const auto config = AbsoluteFolder(environment, "XDG_CONFIG_HOME"))
    return Join(*config, kProgramFolder);
  if (const auto home = AbsoluteFolder(environment, "HOME"))
    return Join(Join(*home, ".config"), kProgramFolder);
  return std::nullopt;
}

}  // namespace quillane
