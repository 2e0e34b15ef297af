#pragma once

#include <cstdint>

#include "app/ProgramState.h"
#include "app/WindowOperations.h"
#include "text/Text.h"

namespace quillane {

// The combo box's selection event: page 1 of the chosen category.
void SelectCategory(ProgramState& state, WindowOperations& window);
// Press on 下一页 / 上一页.
void NextPage(ProgramState& state, WindowOperations& window);
void PreviousPage(ProgramState& state, WindowOperations& window);

// The live-list address for category id and page (a page below 1 counts as 1).
Text LiveListAddress(const Text& siteOrigin, std::int64_t categoryId, std::int64_t page);
// The response body as text (up to its first zero byte), "" on failure.
Text FetchLiveList(const Text& siteOrigin, std::int64_t categoryId, std::int64_t page);
// Sets the page counters, the labels and the rows of 主播列表 from a response.
void ShowLiveList(ProgramState& state, WindowOperations& window, const Text& response);

}  // namespace quillane
