#include "app/NetworkWork.h"

#include "room/RoomStreamResolver.h"

namespace quillane {

WorkResult RunWork(const ConnectionSettings& settings, const NetworkWork& work) {
  if (const auto* room = std::get_if<RoomWork>(&work)) return ResolveRoom(settings, room->roomText);
  if (std::holds_alternative<CategoryWork>(work)) return LoadCategories(settings);
  const auto& page = std::get<LivePageWork>(work);
  return LivePageOutcome{LoadLiveListPage(settings, page.categoryId, page.page),
                         page.newCategoryName};
}

}  // namespace quillane
