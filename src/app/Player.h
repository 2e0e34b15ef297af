#pragma once

// Handing a stream address to a player: which player, and which addresses may go to one. The
// window starts the player detached, the console waits for it; both use these rules.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillane {

// A player named by the user (its program's name or path): on the path, else where it installs
// itself (platform/ProgramSearch.h); its full path.
std::optional<std::string> FindPlayer(std::string_view program, std::string_view pathVariable);

// The first of the system's default players (mpv, vlc, ...) that FindPlayer finds.
std::optional<std::string> FindDefaultPlayer(std::string_view pathVariable);

// Only an address that begins with "http://" or "https://" (ASCII case ignored) goes to a
// player: the address comes from the site, and a player takes other forms (files, options) too.
bool IsPlayableAddress(std::string_view address);

// The words of a command line as a POSIX shell splits them: blanks separate words, single quotes
// keep everything up to the next single quote, double quotes keep everything but a backslash
// before ", \, $ or `, and a backslash outside quotes keeps the next character. Nothing is
// expanded and nothing runs. nullopt for an unterminated quote or a trailing backslash.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view command);

}  // namespace quillane
