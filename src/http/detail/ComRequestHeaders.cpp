/*
 * Turns a normalised header block into name and value settings, and keeps them in a store that
 * matches names ignoring ASCII case. The store holds one setting per name, in the order the names
 * were last set, and Block() writes them back out as lines.
 */
#include "http/detail/ComRequestHeaders.h"

#include <algorithm>

#include "http/HeaderCookies.h"
#include "http/detail/ControlBytes.h"
#include "http/detail/HeaderLookup.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

constexpr std::string_view kCrLf = "\r\n";

}  // namespace

std::vector<std::pair<Text, Text>> HeaderSettings(std::string_view block) {
  std::vector<std::pair<Text, Text>> settings;
  if (text::Find(block, kCrLf) == -1) {
    settings.emplace_back(HeaderName(block), HeaderValue(block));
    return settings;
  }
  for (const Text& piece : text::Split(block, kCrLf)) {
    if (!piece.empty()) settings.emplace_back(HeaderName(piece), HeaderValue(piece));
  }
  return settings;
}

bool RequestHeaderStore::Set(std::string_view name, std::string_view value) {
  if (name.empty() || HasControlByte(name, true) || HasControlByte(value, true)) return false;
  const auto existing = std::find_if(lines_.begin(), lines_.end(), [&](const auto& line) {
    return SameHeaderName(line.first, name);
  });
  if (existing != lines_.end()) {
    // Replacing a header moves it to the end under the new spelling. With Accept then Host set,
    // Set("accept", "b") leaves Host, then accept: b.
    lines_.erase(existing);
    if (value.empty()) return true;  // an empty value clears a header that is set
  }
  lines_.emplace_back(Text(name), Text(value));
  return true;
}

const Text* RequestHeaderStore::Find(std::string_view name) const {
  for (const auto& line : lines_) {
    // The pointer refers into the store and is invalidated by a later Set or Remove.
    if (SameHeaderName(line.first, name)) return &line.second;
  }
  return nullptr;
}

void RequestHeaderStore::Remove(std::string_view name) {
  std::erase_if(lines_, [&](const auto& line) { return SameHeaderName(line.first, name); });
}

Text RequestHeaderStore::Block() const {
  Text block;
  for (const auto& [name, value] : lines_) {
    if (!block.empty()) block += kCrLf;
    block += name + ": " + value;
  }
  return block;
}

}  // namespace quillane
