/*
 * Matches header names without ASCII case and extracts trimmed values, from one line or by walking
 * a CR LF block line by line.
 */
#include "http/detail/HeaderLookup.h"

namespace quillane {
namespace {

char LowerAscii(char c) {
  // Only A to Z are folded, so bytes outside ASCII compare exactly.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool SameHeaderName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::optional<std::string_view> HeaderLineValue(std::string_view line, std::string_view name) {
  const std::size_t colon = line.find(':');
  // The name is everything before the first colon, untrimmed, so "Host :" does not match "Host".
  if (colon == std::string_view::npos || !SameHeaderName(line.substr(0, colon), name)) {
    return std::nullopt;
  }
  constexpr std::string_view kBlanks = " \t\r\n";
  std::string_view value = line.substr(colon + 1);
  const std::size_t first = value.find_first_not_of(kBlanks);
  // A value of only blanks yields an empty view, not nullopt.
  if (first == std::string_view::npos) return std::string_view();
  value = value.substr(first);
  return value.substr(0, value.find_last_not_of(kBlanks) + 1);
}

std::optional<Text> HeaderOf(std::string_view block, std::string_view name) {
  while (!block.empty()) {
    const std::size_t end = block.find("\r\n");
    const std::string_view line = block.substr(0, end);
    if (const auto value = HeaderLineValue(line, name)) return Text(*value);
    // A last line without CR LF is still checked before the loop stops.
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + 2);
  }
  return std::nullopt;
}

}  // namespace quillane
