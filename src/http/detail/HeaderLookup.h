#pragma once

// Finding a header by its name in the lines the engines send and receive. Internal to the
// request engines.

#include <optional>
#include <string_view>

#include "text/Text.h"

namespace quillane {

// Whether two header names are the same: ASCII letters compare without their case.
bool SameHeaderName(std::string_view a, std::string_view b);

// The value of a header line "Name: value" whose name is `name`, without the blanks and the line
// ending around it; nullopt for a line of another name or without a colon.
std::optional<std::string_view> HeaderLineValue(std::string_view line, std::string_view name);

// The value of the first line of that name in a block of lines joined by CR LF.
std::optional<Text> HeaderOf(std::string_view block, std::string_view name);

}  // namespace quillane
