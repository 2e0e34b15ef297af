/*
 * Builds a readable message when one of the parser's limits stopped a JSON text. With
 * kMaxTextBytes at 4u << 20 this reads "… larger than the 4 MiB a JSON text may be".
 */
#include "script/JsonProblemText.h"

namespace quillane {

std::string UnreadJson(const std::string& what, JsonParseProblem problem,
                       const std::string& unreadable) {
  switch (problem) {
    case JsonParseProblem::TooLong:
      return what + " is larger than the " + std::to_string(json::kMaxTextMiB) +
             " MiB a JSON text may be";
    case JsonParseProblem::TooDeep:
      return what + " nests deeper than the " + std::to_string(json::kMaxNestingDepth) +
             " levels a JSON text may";
    case JsonParseProblem::None:
    // No limit was passed here, so the caller's own `unreadable` message is used.
    case JsonParseProblem::NoValue:
      break;
  }
  return unreadable;
}

}  // namespace quillane
