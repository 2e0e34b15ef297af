/*
 * Turns window events into network work. BeginWindowEvent reads its inputs from the window and
 * handles copies and paging messages at once. It then returns a RoomWork, a CategoryWork or a
 * LivePageWork. HandleWindowEvent runs that work and passes the result to PresentResult. Paging
 * depends on currentPage and totalPages in ProgramState, and on the combo position that picks the
 * category.
 */
#include "app/Events.h"

#include <cstddef>

#include "app/ListLayout.h"
#include "app/Messages.h"
#include "app/Player.h"
#include "app/Presenter.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// The selected row's cell; the empty text when no row is selected (CellText of row -1).
Text SelectedCell(WindowOperations& window, ListView list, int column) {
  return window.CellText(list, window.SelectedRow(list), column);
}

// The chosen category, if the combo position stands inside the list. A position outside it is
// never used to read the list.
const Category* ChosenCategory(const ProgramState& state, WindowOperations& window) {
  const int position = window.SelectedComboPosition();
  // A negative position, or one at or past the end of state.categories, gives nullptr, so the
  // caller sends no work.
  if (position < 0) return nullptr;
  const auto index = static_cast<std::size_t>(position);
  if (index >= state.categories.size()) return nullptr;
  return &state.categories[index];
}

std::optional<NetworkWork> PageOfChosenCategory(const ProgramState& state, WindowOperations& window,
                                                std::int64_t page, bool newPick) {
  const Category* category = ChosenCategory(state, window);
  if (category == nullptr) return std::nullopt;
  LivePageWork work;
  work.categoryId = category->id;
  work.page = page;
  // Only a fresh pick (CategoryChosen) sets the new category name; paging leaves it empty.
  if (newPick) work.newCategoryName = category->name;
  return work;
}

std::optional<NetworkWork> BeginNextPage(const ProgramState& state, WindowOperations& window) {
  // When the current page equals the total, as with 3 of 3 or 0 of 0, a message takes the place of
  // a request.
  if (state.currentPage == state.totalPages) {
    window.ShowMessage(NoMorePagesMessage());
    return std::nullopt;
  }
  return PageOfChosenCategory(state, window, state.currentPage + 1, false);
}

std::optional<NetworkWork> BeginPreviousPage(const ProgramState& state, WindowOperations& window) {
  // A current page below 1 gets the no-category message instead of a request for page 0.
  if (state.currentPage < 1) {
    window.ShowMessage(NoCategoryMessage());
    return std::nullopt;
  }
  if (state.currentPage == 1) {
    window.ShowMessage(FirstPageMessage());
    return std::nullopt;
  }
  return PageOfChosenCategory(state, window, state.currentPage - 1, false);
}

}  // namespace

std::optional<NetworkWork> BeginWindowEvent(const ProgramState& state, WindowOperations& window,
                                            WindowEvent event) {
  switch (event) {
    case WindowEvent::RoomButtonClicked:
      return RoomWork{window.RoomEditText()};
    case WindowEvent::StreamerDoubleClicked:
      // With no row selected, the room work carries the empty cell text.
      return RoomWork{SelectedCell(window, ListView::Streamers, kRoomNumberColumn)};
    case WindowEvent::SourceDoubleClicked:
      // With no row selected, this puts the empty text on the clipboard.
      window.SetClipboardText(SelectedCell(window, ListView::Sources, kAddressColumn));
      return std::nullopt;
    case WindowEvent::SourceCopyPressed:
      // Unlike the double-click, a copy with no row selected leaves the clipboard alone.
      if (window.SelectedRow(ListView::Sources) >= 0)
        window.SetClipboardText(SelectedCell(window, ListView::Sources, kAddressColumn));
      return std::nullopt;
    case WindowEvent::CopyAllPressed:
      window.SetClipboardText(AllSourceRowsText(window));
      return std::nullopt;
    case WindowEvent::CategoryButtonClicked:
      return CategoryWork{};
    case WindowEvent::CategoryChosen:
      return PageOfChosenCategory(state, window, 1, true);
    case WindowEvent::PreviousPagePressed:
      return BeginPreviousPage(state, window);
    case WindowEvent::NextPagePressed:
      return BeginNextPage(state, window);
  }
  // Reached only for a value outside the enumerators, since every case returns.
  return std::nullopt;
}

std::optional<Text> AddressToPlay(WindowOperations& window) {
  if (window.SelectedRow(ListView::Sources) < 0) return std::nullopt;
  Text address = SelectedCell(window, ListView::Sources, kAddressColumn);
  // A selected address that fails IsPlayableAddress also gives nullopt.
  if (!IsPlayableAddress(address)) return std::nullopt;
  return address;
}

Text AllSourceRowsText(WindowOperations& window) {
  Text all;
  const int rows = window.RowCount(ListView::Sources);
  for (int row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < kSourceColumns.size(); ++column) {
      // Tabs go only between columns and every row ends in LF, so two columns give "q\taddr\n".
      if (column > 0) all += '\t';
      all += window.CellText(ListView::Sources, row, static_cast<int>(column));
    }
    all += '\n';
  }
  return all;
}

void HandleWindowEvent(const ConnectionSettings& settings, ProgramState& state,
                       WindowOperations& window, WindowEvent event) {
  // Events that need no network return nullopt and end here, with nothing presented.
  if (const auto work = BeginWindowEvent(state, window, event))
    PresentResult(state, window, RunWork(settings, *work));
}

}  // namespace quillane
