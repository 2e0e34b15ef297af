#pragma once

// Finding a program the way the system's shell finds it, and where players install themselves.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillane::platform {

// The full path of the program `program` in one of the folders of `pathVariable` (a PATH
// value: folders separated by ":", on Windows by ";", where a name without one of PATHEXT's
// extensions is also tried with each of them). nullopt when there is none. A name with a
// folder in it ("/", on Windows also "\" or a drive) is taken as a path of its own.
std::optional<std::string> FindOnPath(std::string_view program, std::string_view pathVariable);

// Where a player installs itself when it is not on PATH: on Windows its App Paths registry
// entry, then the usual Program Files folders; nullopt elsewhere (packages put players on PATH).
std::optional<std::string> FindInstalledProgram(std::string_view program);

// The players tried, in this order, when none is named.
std::span<const std::string_view> DefaultPlayerNames();

}  // namespace quillane::platform
