#include "app/Presenter.h"

#include "app/ListLayout.h"
#include "app/Messages.h"
#include "app/Overloaded.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

template <typename Row, std::size_t N>
void ReplaceRows(WindowOperations& window, ListView list, const std::array<Column<Row>, N>& columns,
                 const std::vector<Row>& rows) {
  window.DeleteAllRows(list);
  for (const Row& row : rows) {
    const int index = window.AppendRow(list);
    for (std::size_t column = 0; column < N; ++column)
      window.SetCell(list, index, static_cast<int>(column), CellText(row, columns[column]));
  }
}

// A replaying or offline room shows its message and leaves the rows of the last lookup; any other
// page replaces them, with none when nothing could be read.
void PresentRoom(ProgramState& state, WindowOperations& window, const RoomResult& result) {
  if (const auto message = MessageOf(result)) {
    window.ShowMessage(*message);
    return;
  }
  ReplaceRows(window, ListView::Sources, kSourceColumns, result.rows);
  state.sourceRoom = result.room;
}

// A repeated load starts from an empty list and an empty combo box, so that every combo position
// keeps standing for the same category.
void PresentCategories(ProgramState& state, WindowOperations& window,
                       const CategoryResult& result) {
  window.ClearCombo();
  if (const auto message = MessageOf(result)) window.ShowMessage(*message);
  state.categories = result.categories;
  for (const Category& category : state.categories)
    window.AppendComboEntry(category.name);
}

// The counters and their labels, then the rows; a new pick names its category last.
void PresentLivePage(ProgramState& state, WindowOperations& window,
                     const LivePageOutcome& outcome) {
  const LiveListResult& page = outcome.page;
  state.totalPages = page.totalPages;
  state.currentPage = page.currentPage;
  window.SetLabelText(Label::CurrentPage, text::IntegerToText(state.currentPage));
  window.SetLabelText(Label::TotalPages, "/" + text::IntegerToText(state.totalPages));
  ReplaceRows(window, ListView::Streamers, kStreamerColumns, page.rooms);
  if (outcome.newCategoryName)
    window.SetLabelText(Label::CurrentCategory, *outcome.newCategoryName);
}

}  // namespace

void PresentResult(ProgramState& state, WindowOperations& window, const WorkResult& result) {
  std::visit(
      Overloaded{
          [&](const RoomResult& room) { PresentRoom(state, window, room); },
          [&](const CategoryResult& categories) { PresentCategories(state, window, categories); },
          [&](const LivePageOutcome& page) { PresentLivePage(state, window, page); },
      },
      result);
}

}  // namespace quillane
