#pragma once

// Why a JSON text was not read, in English, for a person.

#include <string>

#include "script/JsonLimits.h"

namespace quillane {

// The parser's limit that `what` passed ("the live list is larger than the 16 MiB a JSON text may
// be"), else `unreadable`.
std::string UnreadJson(const std::string& what, JsonParseProblem problem,
                       const std::string& unreadable);

}  // namespace quillane
