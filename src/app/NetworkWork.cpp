#include "app/NetworkWork.h"

#include "room/RoomStreamResolver.h"

namespace quillane {

WorkResult RunWork(const Text& siteOrigin, const NetworkWork& work) {
  if (const auto* room = std::get_if<RoomWork>(&work))
    return ResolveRoom(siteOrigin, room->roomText);
  if (std::holds_alternative<CategoryWork>(work)) return LoadCategories(siteOrigin);
  const auto& page = std::get<LivePageWork>(work);
  return LivePageOutcome{LoadLiveListPage(siteOrigin, page.categoryId, page.page),
                         page.newCategoryName};
}

}  // namespace quillane
