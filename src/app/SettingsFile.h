#pragma once

// The settings file: the site's origin, the CA file and the program run on each finished part,
// kept for both front ends, and the window's choices, in the user's configuration folder, so that
// the window works without a terminal. --site and --ca-file take precedence over it. The window
// writes only the choices made in it, one member at a time, keeping every other member as it is;
// a file that cannot be used is reported and left as it is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace quillane {

// Its name in the configuration folder (platform/ConfigFolder.h).
inline constexpr std::string_view kSettingsFileName = "settings.json";

// A longer file is not read: settings are a few lines.
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// What the file names; each member is optional.
struct SiteSettings {
  std::optional<Text> origin;         // "origin": an https:// origin, code page 936 as --site's
  std::optional<std::string> caFile;  // "caFile": a PEM file of trusted authorities (UTF-8)
  // "onPartDone": the program run on each finished recording part, "PROGRAM ARGS" (UTF-8)
  std::optional<std::string> onPartDone;
  // "mp4AfterRecording": the window makes each finished recording into MP4
  std::optional<bool> mp4AfterRecording;
};

struct SettingsFileRead {
  SiteSettings settings;  // nothing when the file is missing or was ignored
  // Why the file was ignored, naming the file; empty when it was read or is missing.
  std::string problem;
};

// Reads the file: a JSON object (UTF-8) whose members "origin", "caFile" and "onPartDone" are
// strings; other members are left alone for later versions. A missing file gives no settings and no
// problem. A file that cannot be read, is larger than kMaxSettingsFileBytes, is no JSON object, or
// whose origin is not https:// or whose CA file cannot be read is ignored as a whole, with the
// problem.
SettingsFileRead ReadSettingsFile(const std::string& path);

// Sets the member `name` of the file to `value` (true or false), every other member kept, making
// the file (and its folder) when there is none. A file that is there and is no JSON object is
// left as it is. nullopt when it worked, else why not.
std::optional<std::string> SaveSetting(const std::string& path, std::u16string_view name,
                                       bool value);

inline constexpr std::u16string_view kMp4AfterRecordingSetting = u"mp4AfterRecording";

}  // namespace quillane
