/*
 * Implements the window operations over RecordingWindow's public fields, so a test sets selections
 * and reads back messages, labels, combo entries, rows and clipboard texts. Rows picks the
 * streamer or source rows. Every row, cell and selection access is checked with Inside, so an
 * index out of range reads as empty or -1, and a write there only raises ignoredCellWrites.
 */
#include "support/RecordingWindow.h"

#include <cstddef>

#include "app/ListLayout.h"

namespace quillane {

namespace {

// A negative index fails before the cast, so -1, the value for no selection, is never inside.
bool Inside(int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

std::vector<RecordingWindow::Row>& RecordingWindow::Rows(ListView list) {
  // Every list other than Streamers maps to the source rows.
  return list == ListView::Streamers ? streamerRows : sourceRows;
}

int RecordingWindow::ColumnCount(ListView list) {
  return static_cast<int>(list == ListView::Streamers ? kStreamerColumns.size()
                                                      : kSourceColumns.size());
}

Text RecordingWindow::RoomEditText() {
  return roomEditText;
}

void RecordingWindow::SetLabelText(Label label, const Text& text) {
  labels[label] = text;
}

void RecordingWindow::AppendComboEntry(const Text& text) {
  comboEntries.push_back(text);
}

void RecordingWindow::ClearCombo() {
  comboEntries.clear();
  // Clearing also drops the selection, since the entries it pointed at are gone.
  selectedComboPosition = -1;
}

int RecordingWindow::SelectedComboPosition() {
  // A position the test set past the entries reads as no selection.
  return Inside(selectedComboPosition, comboEntries.size()) ? selectedComboPosition : -1;
}

void RecordingWindow::DeleteAllRows(ListView list) {
  Rows(list).clear();
  (list == ListView::Streamers ? selectedStreamerRow : selectedSourceRow) = -1;
}

int RecordingWindow::AppendRow(ListView list) {
  // A new row has one empty cell per column of its list; its index is the old row count, so the
  // first row of an empty list is 0.
  Rows(list).emplace_back(static_cast<std::size_t>(ColumnCount(list)));
  return static_cast<int>(Rows(list).size()) - 1;
}

void RecordingWindow::SetCell(ListView list, int row, int column, const Text& text) {
  auto& rows = Rows(list);
  if (!Inside(row, rows.size()) || !Inside(column, rows[static_cast<std::size_t>(row)].size())) {
    ++ignoredCellWrites;
    return;
  }
  rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

Text RecordingWindow::CellText(ListView list, int row, int column) {
  const auto& rows = Rows(list);
  if (!Inside(row, rows.size()) || !Inside(column, rows[static_cast<std::size_t>(row)].size())) {
    return {};
  }
  return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

int RecordingWindow::SelectedRow(ListView list) {
  const int row = list == ListView::Streamers ? selectedStreamerRow : selectedSourceRow;
  return Inside(row, Rows(list).size()) ? row : -1;
}

int RecordingWindow::RowCount(ListView list) {
  return static_cast<int>(Rows(list).size());
}

void RecordingWindow::ShowMessage(const Text& text) {
  messages.push_back(text);
}

void RecordingWindow::SetClipboardText(const Text& text) {
  clipboardTexts.push_back(text);
}

}  // namespace quillane
