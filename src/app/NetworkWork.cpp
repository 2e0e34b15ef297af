/*
 * Sends each kind of network work to its lookup and wraps what comes back in the matching
 * WorkResult alternative.
 */
#include "app/NetworkWork.h"

#include "app/Overloaded.h"
#include "room/RoomStreamResolver.h"

namespace quillane {

WorkResult RunWork(const ConnectionSettings& settings, const NetworkWork& work) {
  return std::visit(
      Overloaded{
          [&](const RoomWork& room) -> WorkResult { return ResolveRoom(settings, room.roomText); },
          [&](const CategoryWork&) -> WorkResult { return LoadCategories(settings); },
          [&](const LivePageWork& page) -> WorkResult {
            // The new category name passes through unchanged, so the presenter can show it once
            // the rows are in place.
            return LivePageOutcome{LoadLiveListPage(settings, page.categoryId, page.page),
                                   page.newCategoryName};
          },
      },
      work);
}

}  // namespace quillane
