/*
 * Turns a lookup's read problem into English text; for a configuration that does not parse, it
 * hands UnreadJson the parser's problem along with a plain fallback sentence.
 */
#include "room/RoomReadText.h"

#include "script/JsonProblemText.h"

namespace quillane {

std::optional<std::string> RoomUnreadable(const RoomResult& result) {
  switch (result.readProblem) {
    case RoomReadProblem::NoPlayerConfig:
      return "no player configuration in the room page";
    case RoomReadProblem::ConfigDoesNotParse:
      return UnreadJson("the player configuration in the room page", result.configProblem,
                        "the player configuration in the room page does not parse");
    case RoomReadProblem::None:
      break;
  }
  return std::nullopt;
}

}  // namespace quillane
