#pragma once

// The command-line options both front ends share: where the site is and which certificates to
// trust for it. They take precedence over the settings file (app/SettingsFile.h), which takes
// precedence over the built-in origin and the system's authorities.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/SettingsFile.h"
#include "http/ConnectionSettings.h"
#include "text/Text.h"

namespace quillane {

struct StartOptions {
  std::optional<Text> siteOrigin;      // --site: HTTPS origin without a trailing slash
  std::optional<std::string> caFile;   // --ca-file: PEM file of trusted certificates; empty:
                                       // the system's authorities
  std::vector<std::string> arguments;  // the rest of the command line, in order
  std::string error;                   // why the command line was refused; empty when it was not
};

// Reads "--site ORIGIN" and "--ca-file PEM" (also --site=ORIGIN, --ca-file=PEM) among the leading
// options: those before the first argument that does not start with "--", and before "--".
// Other leading options and everything from there on stay in arguments, "--" included, so that
// a front end can read its own options the same way. An origin that is not https:// is refused
// so that certificates are always checked, and trailing slashes are dropped. A CA file that
// cannot be read is refused.
StartOptions ParseStartOptions(const std::vector<std::string>& args);

// The connection's settings a front end starts with: the origin and the CA file of the options,
// else of the settings file, else DefaultSiteOrigin() and the system's authorities; the default
// limits.
ConnectionSettings SettingsOf(const StartOptions& options, const SiteSettings& file);

// The value of the option `name` at args[index]: "--name VALUE" or "--name=VALUE", or for a short
// name only "-n VALUE". Moves index to the last argument taken. nullopt when args[index] is not
// the option; with its value missing, the empty value and `missing` set.
std::optional<std::string> TakeOptionValue(const std::vector<std::string>& args, std::size_t& index,
                                           std::string_view name, bool& missing);

// When args[index] is --site or --ca-file (either form), appends it and its value to `startArgs`
// for ParseStartOptions, moves index to the last argument taken and gives true. The front ends'
// own parsers take the two options this way.
bool TakeStartOption(const std::vector<std::string>& args, std::size_t& index,
                     std::vector<std::string>& startArgs);

}  // namespace quillane
