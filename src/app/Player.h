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

}  // namespace quillane
