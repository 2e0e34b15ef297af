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

struct DemoCategory {
  std::string gid;   // decimal digits, as the page writes them
  std::string name;  // UTF-8
  int liveRooms = 0;
};

inline constexpr int kLiveListPageSize = 20;

// The categories in page order. Each has its own number of live rooms (one has none).
const std::vector<DemoCategory>& DemoCategories();

// The category page: the categories in the "game-list clearfix" block, and a list of
// recommendations after it whose entries have the same form.
std::string CategoryPage();

// The live-list response for a category id and page (JSON, texts as \u escapes). An unknown
// category or a page past the last gives an empty "datas" array.
std::string LiveListResponse(std::string_view gameId, std::string_view page);

// A room that the live list names (its room number is 8 followed by five digits).
std::optional<DemoRoom> ListedRoom(std::string_view number);

// Routes "/g" and "/cache.php" on the site.
DemoResponse DirectoryResponse(const DemoRequest& request);

}  // namespace quillane::demo
