#pragma once

// How the second request engine sets the completed header lines on its request: one by one, the
// way the platform's request object did (a later line of a name replaces the earlier one).

#include <string_view>
#include <utility>
#include <vector>

#include "text/Text.h"

namespace quillane {

// The (name, value) settings a normalised block makes: the whole block as one line when it
// holds no CR LF (an empty block gives one empty setting), else every non-empty line in order.
std::vector<std::pair<Text, Text>> HeaderSettings(std::string_view block);

// The request's header lines, set one at a time by name.
class RequestHeaderStore {
 public:
  // Sets a header: an empty name, or a name or value that holds a control byte (which would
  // start another line), is refused and changes nothing. A name already present (ASCII case
  // ignored) is removed first; then the header is appended, unless an existing one was being
  // cleared with an empty value. A new name with an empty value is kept with that value.
  bool Set(std::string_view name, std::string_view value);

  // The value set for the name (ASCII case ignored), if any.
  const Text* Find(std::string_view name) const;

  // Removes the header of that name, if any.
  void Remove(std::string_view name);

  // "Name: value" lines in their order, joined by CR LF.
  Text Block() const;

  const std::vector<std::pair<Text, Text>>& Lines() const { return lines_; }

 private:
  std::vector<std::pair<Text, Text>> lines_;
};

}  // namespace quillane
