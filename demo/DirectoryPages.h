#pragma once

// The site's directory: the category page at "/g" and the paged live list of a category at
// "/cache.php?m=LiveList&do=getLiveListByPage&gameId=G&tagAll=0&page=N", with rooms whose pages
// the site also serves.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DemoTypes.h"
#include "SiteContent.h"

namespace quillane::demo {

// How a category's entry is written on the category page. Only Listed entries have the form
// the program reads; the others must be skipped.
enum class EntryForm { Listed, OtherLinkClass, LineBreakInValue, TouchingTags };

struct DemoCategory {
  std::string gid;   // decimal digits, as the page writes them
  std::string name;  // UTF-8
  int liveRooms = 0;
  EntryForm form = EntryForm::Listed;
};

// A category whose live list is pretty-printed over several lines (not on the category page):
// the line feeds make the response unreadable for the program.
inline constexpr std::string_view kPrettyPrintedGameId = "98";

inline constexpr int kLiveListPageSize = 20;

// The categories in page order, skipped entries included. Each has its own number of live
// rooms (one has none); one name holds characters that code page 936 cannot hold.
const std::vector<DemoCategory>& DemoCategories();

// The category page: the categories in the "game-list clearfix" block, and a list of
// recommendations after it whose entries have the same form.
std::string CategoryPage();

// The live-list response for a category id and page: JSON on one line, texts as \u escapes,
// the counters as numbers or (for even ids) as strings. A page past the last gives the last
// page, which the response names; an unknown category gives an empty "datas" array.
std::string LiveListResponse(std::string_view gameId, std::string_view page);

// A room that the live list names (its room number is 8 followed by five digits).
std::optional<DemoRoom> ListedRoom(std::string_view number);

// Routes "/g" and "/cache.php" on the site.
DemoResponse DirectoryResponse(const DemoRequest& request);

}  // namespace quillane::demo
