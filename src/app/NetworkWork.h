#pragma once

// The network work an event asks for, with every input it needs already taken from the window,
// and the result it gives back. Running it touches no window, so it may run on any thread.

#include <cstdint>
#include <optional>
#include <variant>

#include "directory/CategoryLoader.h"
#include "directory/LiveListPager.h"
#include "http/ConnectionSettings.h"
#include "room/RoomResult.h"
#include "text/Text.h"

namespace quillane {

struct RoomWork {
  Text roomText;  // as the edit box or the selected row gave it
};

struct CategoryWork {};

struct LivePageWork {
  std::int64_t categoryId = 0;
  std::int64_t page = 1;
  // A new pick in the combo box: the name 标签4 shows once the page is there.
  std::optional<Text> newCategoryName;
};

using NetworkWork = std::variant<RoomWork, CategoryWork, LivePageWork>;

struct LivePageOutcome {
  LiveListResult page;
  std::optional<Text> newCategoryName;
};

using WorkResult = std::variant<RoomResult, CategoryResult, LivePageOutcome>;

// Runs the work against the settings' origin, under the settings.
WorkResult RunWork(const ConnectionSettings& settings, const NetworkWork& work);

}  // namespace quillane
