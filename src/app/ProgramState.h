#pragma once

#include <cstdint>
#include <vector>

#include "directory/CategoryLoader.h"
#include "text/Text.h"

namespace quillane {

// The program's state: created empty at start, lives for the whole run, saved nowhere. Only the
// presenter changes it, from the results of the lookups.
struct ProgramState {
  // The categories of the last load, in the combo box's order: entry p is element p.
  std::vector<Category> categories;
  std::int64_t totalPages = 0;
  std::int64_t currentPage = 0;
  Text sourceRoom;  // the room whose stream addresses 源地址 lists
};

}  // namespace quillane
