/*
 * Parses the shared leading options into StartOptions, checks them, and merges them with the
 * settings file into ConnectionSettings. TakeOptionValue is the one reader of an option's two
 * forms. ParseStartOptions calls it directly, while TakeStartOption lets the front ends' parsers
 * collect the same arguments to pass on to ParseStartOptions.
 */
#include "app/StartOptions.h"

#include <fstream>
#include <string_view>

#include "app/SettingsFile.h"
#include "app/SiteOrigin.h"
#include "platform/Utf8Path.h"
#include "text/CodePage.h"

namespace quillane {

namespace {

constexpr std::string_view kSiteOption = "--site";
constexpr std::string_view kCaFileOption = "--ca-file";

std::string CheckOrigin(std::string& origin) {
  // The origin is trimmed in place even when it is refused.
  if (!TrimToHttpsOrigin(origin)) return "--site needs an https:// origin, got \"" + origin + "\"";
  return {};
}

std::string CheckReadable(const std::string& path) {
  if (!std::ifstream(platform::PathFromUtf8(path), std::ios::binary))
    return "cannot read the CA file \"" + path + "\"";
  return {};
}

}  // namespace

std::optional<std::string> TakeOptionValue(const std::vector<std::string>& args, std::size_t& index,
                                           std::string_view name, bool& missing) {
  const std::string_view arg = args[index];
  if (arg == name) {
    // With the value missing, index stays on the option so that the caller can name it.
    if (index + 1 >= args.size()) {
      missing = true;
      return std::string();
    }
    return args[++index];
  }
  // The "=" form is accepted only for "--" names, and the character after the name must be "=", so
  // "--sitex" does not match while "--site=" gives an empty value.
  if (name.starts_with("--") && arg.size() > name.size() && arg.starts_with(name) &&
      arg[name.size()] == '=') {
    return std::string(arg.substr(name.size() + 1));
  }
  return std::nullopt;
}

bool TakeStartOption(const std::vector<std::string>& args, std::size_t& index,
                     std::vector<std::string>& startArgs) {
  for (const std::string_view name : {kSiteOption, kCaFileOption}) {
    bool missing = false;
    const std::size_t first = index;
    // When the option does not match, TakeOptionValue leaves index unchanged and the next name is
    // tried.
    if (!TakeOptionValue(args, index, name, missing)) continue;
    // This copies from the option to the last argument taken: "--site X" at index 0 moves index to
    // 1 and copies both. A missing value copies the option alone, so ParseStartOptions reports it
    // later.
    startArgs.insert(startArgs.end(), args.begin() + static_cast<std::ptrdiff_t>(first),
                     args.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    return true;
  }
  return false;
}

StartOptions ParseStartOptions(const std::vector<std::string>& args) {
  StartOptions options;
  std::optional<std::string> origin;
  for (std::size_t index = 0; index < args.size(); ++index) {
    // "--" itself stays in arguments, because the copy starts at index.
    if (args[index] == "--" || !args[index].starts_with("--")) {
      options.arguments.insert(options.arguments.end(),
                               args.begin() + static_cast<std::ptrdiff_t>(index), args.end());
      break;
    }
    bool missing = false;
    // A later --site replaces an earlier one; the same holds for --ca-file.
    if (auto site = TakeOptionValue(args, index, kSiteOption, missing)) {
      origin = std::move(site);
    } else if (auto caFile = TakeOptionValue(args, index, kCaFileOption, missing)) {
      options.caFile = std::move(caFile);
    } else {
      // An unknown leading option is kept and scanning goes on.
      options.arguments.push_back(args[index]);
    }
    if (missing) {
      options.error = args[index] + " needs a value";
      return options;
    }
  }
  if (origin) {
    // The origin is converted and stored even when refused; the error tells the caller not to use
    // it.
    options.error = CheckOrigin(*origin);
    // The command line is UTF-8; the program's texts are code page 936.
    options.siteOrigin = Utf8ToGbk(*origin);
  }
  // The CA file is checked only after a valid origin, so error holds the first problem found.
  if (options.error.empty() && options.caFile && !options.caFile->empty())
    options.error = CheckReadable(*options.caFile);
  return options;
}

ConnectionSettings SettingsOf(const StartOptions& options, const SiteSettings& file) {
  ConnectionSettings settings;
  // Example: with no --site and an origin in the file, the file's origin is used.
  settings.origin = options.siteOrigin.value_or(file.origin.value_or(DefaultSiteOrigin()));
  // An empty string stands for the system's authorities, and an explicit empty --ca-file= beats
  // the file's caFile.
  settings.caFile = options.caFile.value_or(file.caFile.value_or(std::string()));
  return settings;
}

}  // namespace quillane
