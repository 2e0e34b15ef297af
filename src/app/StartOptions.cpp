#include "app/StartOptions.h"

#include <fstream>
#include <string_view>

#include "app/ProgramState.h"
#include "platform/Utf8Path.h"
#include "text/CodePage.h"

namespace quillane {

namespace {

constexpr std::string_view kHttpsScheme = "https://";

// The value of "--name VALUE" or "--name=VALUE" at args[index]; advances index past it.
// False when args[index] is not this option; sets error when its value is missing.
bool TakeOption(const std::vector<std::string>& args, std::size_t& index, std::string_view name,
                std::string& value, std::string& error) {
  const std::string_view arg = args[index];
  if (arg == name) {
    if (index + 1 >= args.size()) {
      error = std::string(name) + " needs a value";
      return true;
    }
    value = args[index + 1];
    index += 2;
    return true;
  }
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    value = std::string(arg.substr(name.size() + 1));
    index += 1;
    return true;
  }
  return false;
}

std::string CheckOrigin(std::string& origin) {
  while (origin.size() > kHttpsScheme.size() && origin.back() == '/')
    origin.pop_back();
  if (!origin.starts_with(kHttpsScheme) || origin.size() == kHttpsScheme.size()) {
    return "--site needs an https:// origin, got \"" + origin + "\"";
  }
  return {};
}

std::string CheckReadable(const std::string& path) {
  if (!std::ifstream(platform::PathFromUtf8(path), std::ios::binary))
    return "cannot read the CA file \"" + path + "\"";
  return {};
}

}  // namespace

StartOptions ParseStartOptions(const std::vector<std::string>& args) {
  StartOptions options;
  std::string origin;
  bool originGiven = false;
  std::size_t index = 0;
  while (index < args.size() && options.error.empty()) {
    if (args[index] == "--" || !args[index].starts_with("--")) {
      options.arguments.insert(options.arguments.end(), args.begin() + index, args.end());
      break;
    }
    if (TakeOption(args, index, "--site", origin, options.error)) {
      originGiven = true;
    } else if (!TakeOption(args, index, "--ca-file", options.caFile, options.error)) {
      options.arguments.push_back(args[index]);
      ++index;
    }
  }
  if (!options.error.empty()) return options;
  if (originGiven) {
    options.error = CheckOrigin(origin);
    // The command line is UTF-8; the program's texts are code page 936.
    options.siteOrigin = Utf8ToGbk(origin);
  } else {
    options.siteOrigin = DefaultSiteOrigin();
  }
  if (options.error.empty() && !options.caFile.empty())
    options.error = CheckReadable(options.caFile);
  return options;
}

ConnectionSettings SettingsOf(const StartOptions& options) {
  ConnectionSettings settings;
  settings.origin = options.siteOrigin;
  settings.caFile = options.caFile;
  return settings;
}

}  // namespace quillane
