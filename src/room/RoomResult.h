#pragma once

// What a room lookup found: the broadcast state's verdict, one row per quality variant, and what
// went wrong on the way.

#include <optional>
#include <vector>

#include "http/FetchFailure.h"
#include "script/JsonLimits.h"
#include "text/Text.h"

namespace quillane {

// One quality variant of the room, as the list of stream addresses shows it.
struct StreamRow {
  Text quality;  // the variant's display name
  Text address;  // its FLV address

  bool operator==(const StreamRow&) const = default;
};

enum class BroadcastOutcome {
  Streams,    // the state let the lookup go on: the rows are the room's (possibly none)
  Replaying,  // the room replays a recording: nothing was read past the state
  Offline,    // the room is not live: nothing was read past the state
};

// Why the page that arrived gave no rows.
enum class RoomReadProblem {
  None,
  NoPlayerConfig,      // the page holds no player configuration
  ConfigDoesNotParse,  // the configuration is there but does not parse: see configProblem
};

struct RoomResult {
  Text room;                            // the room looked up (the default room for the empty text)
  Text address;                         // the room page's address
  std::optional<FetchFailure> failure;  // why the download is not a success; nullopt when it is
  BroadcastOutcome outcome = BroadcastOutcome::Streams;
  RoomReadProblem readProblem = RoomReadProblem::None;
  // ConfigDoesNotParse: whether the configuration passed one of the parser's limits.
  JsonParseProblem configProblem = JsonParseProblem::None;
  std::vector<StreamRow> rows;  // Streams only: one per variant, in the page's order
  bool capped = false;          // the configuration names more variants than the rows hold
};

}  // namespace quillane
