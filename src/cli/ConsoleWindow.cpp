/*
 * Keeps the window's state in members instead of widgets: labels in a map, combo entries, the room
 * edit text, two row tables and the messages. A console command can then read back, through the
 * public getters, what the shared operations wrote. Row tables are picked by ListView, and
 * Streamers rows are four cells wide while the other list's rows are two. Row and column indexes
 * are checked, so writes outside a table are dropped and reads outside it give empty Text.
 */
#include "cli/ConsoleWindow.h"

#include <cstddef>

namespace quillane {

namespace {

// Tests for a negative index before the cast, so -1 is rejected instead of wrapping to a huge
// size_t.
bool Inside(int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

std::size_t ColumnCount(ListView list) {
  return list == ListView::Streamers ? 4 : 2;
}

}  // namespace

// Every ListView other than Streamers maps to the source rows.
const std::vector<ConsoleWindow::Row>& ConsoleWindow::Rows(ListView list) const {
  return list == ListView::Streamers ? streamerRows_ : sourceRows_;
}

std::vector<ConsoleWindow::Row>& ConsoleWindow::MutableRows(ListView list) {
  return list == ListView::Streamers ? streamerRows_ : sourceRows_;
}

Text ConsoleWindow::LabelText(Label label) const {
  const auto found = labels_.find(label);
  return found == labels_.end() ? Text() : found->second;
}

Text ConsoleWindow::RoomEditText() {
  return roomEditText_;
}

void ConsoleWindow::SetLabelText(Label label, const Text& text) {
  labels_[label] = text;
}

void ConsoleWindow::AppendComboEntry(const Text& text) {
  comboEntries_.push_back(text);
}

void ConsoleWindow::ClearCombo() {
  comboEntries_.clear();
  // Nothing in this class sets the position to anything but -1, so SelectedComboPosition always
  // reports no selection.
  selectedComboPosition_ = -1;
}

int ConsoleWindow::SelectedComboPosition() {
  return selectedComboPosition_;
}

void ConsoleWindow::DeleteAllRows(ListView list) {
  MutableRows(list).clear();
}

int ConsoleWindow::AppendRow(ListView list) {
  auto& rows = MutableRows(list);
  // Each new row starts with ColumnCount empty cells, so SetCell can fill any column in range; the
  // returned index is the new last row, e.g. 0 for the first.
  rows.emplace_back(ColumnCount(list));
  return static_cast<int>(rows.size()) - 1;
}

void ConsoleWindow::SetCell(ListView list, int row, int column, const Text& text) {
  auto& rows = MutableRows(list);
  if (!Inside(row, rows.size()) || !Inside(column, ColumnCount(list))) return;
  rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

Text ConsoleWindow::CellText(ListView list, int row, int column) {
  const auto& rows = Rows(list);
  if (!Inside(row, rows.size()) || !Inside(column, ColumnCount(list))) return {};
  return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

int ConsoleWindow::SelectedRow(ListView) {
  return -1;  // nobody clicks a row on the console
}

void ConsoleWindow::ShowMessage(const Text& text) {
  messages_.push_back(text);
}

void ConsoleWindow::SetClipboardText(const Text&) {
  // The console has no clipboard; none of its commands copies anything.
}

}  // namespace quillane
