/*
 * Asks the shell for the roaming application-data folder and ignores the environment lookup it is
 * given.
 */
#include <windows.h>

#include "platform/ConfigFolder.h"
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>

namespace quillane::platform {

std::optional<std::filesystem::path> UserConfigFolder(const EnvironmentLookup&) {
  wchar_t* folder = nullptr;
  std::optional<std::filesystem::path> result;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK)
    result = std::filesystem::path(folder) / L"Quillane";
  // The folder is freed whether or not the call succeeded; CoTaskMemFree does nothing with null.
  CoTaskMemFree(folder);
  return result;
}

std::optional<std::filesystem::path> UserConfigFolder() {
  return UserConfigFolder(nullptr);
}

}  // namespace quillane::platform
