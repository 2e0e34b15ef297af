#pragma once

// One page of a category's live rooms, from the site's live-list interface. Category ids and
// page numbers are 64-bit integers wherever the program holds them, so that the page after the
// largest one a response can name is asked for as it is.

#include <cstdint>
#include <optional>
#include <vector>

#include "http/ConnectionSettings.h"
#include "http/FetchFailure.h"
#include "script/JsonLimits.h"
#include "text/Text.h"

namespace quillane {

// One live room of a page, as the list of streamers shows it.
struct LiveRoom {
  Text nick;     // the streamer
  Text title;    // the broadcast's title
  Text viewers;  // the viewer count, as the response writes it
  Text room;     // the room number, which a room lookup takes

  bool operator==(const LiveRoom&) const = default;
};

// Why the response that arrived gave no page.
enum class LiveListReadProblem {
  None,
  NotJson,  // the response does not parse (after its escapes are decoded): see jsonProblem
};

struct LiveListResult {
  Text address;                         // the live-list address asked
  std::optional<FetchFailure> failure;  // why the download is not a success; nullopt when it is
  LiveListReadProblem readProblem = LiveListReadProblem::None;
  // NotJson: whether the response passed one of the parser's limits.
  JsonParseProblem jsonProblem = JsonParseProblem::None;
  // The page the response names and its page count, cut toward zero within the 32-bit range;
  // both 0 when the response could not be read.
  std::int64_t currentPage = 0;
  std::int64_t totalPages = 0;
  std::vector<LiveRoom> rooms;  // in the response's order
  bool capped = false;          // the response names more rooms than the list holds
};

// The live-list address for category id and page (a page below 1 counts as 1).
Text LiveListAddress(const Text& siteOrigin, std::int64_t categoryId, std::int64_t page);

// Fetches page `page` of the category's live rooms from the settings' origin and reads it.
LiveListResult LoadLiveListPage(const ConnectionSettings& settings, std::int64_t categoryId,
                                std::int64_t page);

// The load's steps after the download: `response` is the body as text. The result's address and
// failure are left empty.
LiveListResult ReadLiveList(const Text& response);

}  // namespace quillane
