#pragma once

// A window for the core's tests: it keeps what the operations did to it in plain fields that a
// test sets up and reads back. It behaves like the real window where the operations rely on it:
// the two list views have their fixed column counts, and reading or writing a cell outside the
// rows and columns gives the empty text or does nothing (counted in ignoredCellWrites).

#include <map>
#include <vector>

#include "app/WindowOperations.h"
#include "text/Text.h"

namespace quillane {

class RecordingWindow : public WindowOperations {
 public:
  using Row = std::vector<Text>;

  // Set up by the test.
  Text roomEditText;
  int selectedComboPosition = -1;
  int selectedStreamerRow = -1;
  int selectedSourceRow = -1;

  // Read back by the test.
  std::vector<Text> messages;    // every message box, in order
  std::map<Label, Text> labels;  // the last text set on each label
  std::vector<Text> comboEntries;
  std::vector<Row> streamerRows;     // 主播列表, four cells a row
  std::vector<Row> sourceRows;       // 源地址, two cells a row
  std::vector<Text> clipboardTexts;  // every text put on the clipboard, in order
  int ignoredCellWrites = 0;         // SetCell outside the rows or columns

  std::vector<Row>& Rows(ListView list);
  static int ColumnCount(ListView list);

  Text RoomEditText() override;
  void SetLabelText(Label label, const Text& text) override;
  void AppendComboEntry(const Text& text) override;
  void ClearCombo() override;
  int SelectedComboPosition() override;
  void DeleteAllRows(ListView list) override;
  int AppendRow(ListView list) override;
  void SetCell(ListView list, int row, int column, const Text& text) override;
  Text CellText(ListView list, int row, int column) override;
  int SelectedRow(ListView list) override;
  int RowCount(ListView list) override;
  void ShowMessage(const Text& text) override;
  void SetClipboardText(const Text& text) override;
};

}  // namespace quillane
