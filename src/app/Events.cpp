#include "app/Events.h"

#include "directory/CategoryLoader.h"
#include "directory/LiveListPager.h"
#include "room/RoomStreamResolver.h"

namespace quillane {

namespace {

constexpr int kRoomNumberColumn = 3;  // 主播列表: 房间号
constexpr int kAddressColumn = 1;     // 源地址: 地址

// The selected row's cell; the empty text when no row is selected (CellText of row -1).
Text SelectedCell(WindowOperations& window, ListView list, int column) {
  return window.CellText(list, window.SelectedRow(list), column);
}

}  // namespace

void HandleWindowEvent(ProgramState& state, WindowOperations& window, WindowEvent event) {
  switch (event) {
    case WindowEvent::RoomButtonClicked:
      ResolveRoom(state, window, window.RoomEditText());
      return;
    case WindowEvent::StreamerDoubleClicked:
      ResolveRoom(state, window, SelectedCell(window, ListView::Streamers, kRoomNumberColumn));
      return;
    case WindowEvent::SourceDoubleClicked:
      window.SetClipboardText(SelectedCell(window, ListView::Sources, kAddressColumn));
      return;
    case WindowEvent::CategoryButtonClicked:
      LoadCategories(state, window);
      return;
    case WindowEvent::CategoryChosen:
      SelectCategory(state, window);
      return;
    case WindowEvent::PreviousPagePressed:
      PreviousPage(state, window);
      return;
    case WindowEvent::NextPagePressed:
      NextPage(state, window);
      return;
  }
}

}  // namespace quillane
