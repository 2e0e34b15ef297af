/*
 * Looks for a player program, first on the given path variable and then among installed programs,
 * and decides which addresses may be handed to one.
 */
#include "app/Player.h"

#include "platform/ProgramSearch.h"

namespace quillane {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> FindPlayer(std::string_view program, std::string_view pathVariable) {
  // A program found on the path wins over an installed copy of it.
  if (auto found = platform::FindOnPath(program, pathVariable)) return found;
  return platform::FindInstalledProgram(program);
}

std::optional<std::string> FindDefaultPlayer(std::string_view pathVariable) {
  // The order of DefaultPlayerNames decides which player is chosen when several are present.
  for (const std::string_view player : platform::DefaultPlayerNames()) {
    if (auto found = FindPlayer(player, pathVariable)) return found;
  }
  return std::nullopt;
}

bool IsPlayableAddress(std::string_view address) {
  return StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://");
}

}  // namespace quillane
