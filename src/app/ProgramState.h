#pragma once

#include <cstdint>
#include <vector>

#include "text/Text.h"

namespace quillane {

// The program's state: created empty at start, lives for the whole run, saved nowhere. Only the
// presenter changes it, from the results of the lookups.
struct ProgramState {
  std::vector<Text> categoryIds;    // element k-1 is category k's id (the lists count from 1)
  std::vector<Text> categoryNames;  // element k-1 is category k's name
  std::int32_t totalPages = 0;
  std::int32_t currentPage = 0;
  Text sourceRoom;  // the room whose stream addresses 源地址 lists
};

// The origin compiled in through QUILLANE_SITE_ORIGIN.
Text DefaultSiteOrigin();

}  // namespace quillane
