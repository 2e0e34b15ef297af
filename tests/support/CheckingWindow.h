#pragma once

// A window for fuzz targets and benchmarks: it keeps only counts, and stops the program at once
// when an operation hands it a text with a zero byte (a text never holds one) or a cell outside
// the rows and columns it has.

#include <cstdlib>
#include <map>
#include <string>

#include "app/ListLayout.h"
#include "app/WindowOperations.h"

namespace quillane::support {

class CheckingWindow : public WindowOperations {
 public:
  int sourceRows = 0;
  int streamerRows = 0;
  int comboEntries = 0;
  int messages = 0;
  std::map<Label, Text> labels;  // the last text of each label

  Text RoomEditText() override { return {}; }
  void SetLabelText(Label label, const Text& text) override {
    Check(text);
    labels[label] = text;
  }
  void AppendComboEntry(const Text& text) override {
    Check(text);
    ++comboEntries;
  }
  void ClearCombo() override { comboEntries = 0; }
  int SelectedComboPosition() override { return comboEntries > 0 ? 0 : -1; }
  void DeleteAllRows(ListView list) override { Rows(list) = 0; }
  int AppendRow(ListView list) override { return Rows(list)++; }
  void SetCell(ListView list, int row, int column, const Text& text) override {
    Check(text);
    const auto columns = static_cast<int>(list == ListView::Streamers ? kStreamerColumns.size()
                                                                      : kSourceColumns.size());
    if (row < 0 || row >= Rows(list) || column < 0 || column >= columns) std::abort();
  }
  Text CellText(ListView, int, int) override { return {}; }
  int SelectedRow(ListView) override { return -1; }
  int RowCount(ListView list) override { return Rows(list); }
  void ShowMessage(const Text& text) override {
    Check(text);
    ++messages;
  }
  void SetClipboardText(const Text& text) override { Check(text); }

 private:
  int& Rows(ListView list) { return list == ListView::Streamers ? streamerRows : sourceRows; }
  static void Check(const Text& text) {
    if (text.find('\0') != std::string::npos) std::abort();
  }
};

}  // namespace quillane::support
