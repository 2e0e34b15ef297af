#pragma once

// A command the user types as one line (a player, a program to run on each finished part),
// split into its words without a shell.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillane {

// The words of a command line as a POSIX shell splits them: blanks separate words, single quotes
// keep everything up to the next single quote, double quotes keep everything but a backslash
// before ", \, $ or `, and a backslash outside quotes keeps the next character. Nothing is
// expanded and nothing runs. nullopt for an unterminated quote or a trailing backslash.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view command);

}  // namespace quillane
