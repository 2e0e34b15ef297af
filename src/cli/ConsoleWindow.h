#pragma once

// The console front end's window: the same operations as the Qt window, kept in memory so that
// the command can print what the operations left in it. Message boxes are collected, not shown.

#include <array>
#include <map>
#include <vector>

#include "app/WindowOperations.h"
#include "text/Text.h"

namespace quillane {

class ConsoleWindow : public WindowOperations {
 public:
  using Row = std::vector<Text>;

  void SetRoomEditText(const Text& text) { roomEditText_ = text; }

  const std::vector<Text>& Messages() const { return messages_; }
  const std::vector<Text>& ComboEntries() const { return comboEntries_; }
  const std::vector<Row>& Rows(ListView list) const;
  Text LabelText(Label label) const;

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
  void ShowMessage(const Text& text) override;
  void SetClipboardText(const Text& text) override;

 private:
  std::vector<Row>& MutableRows(ListView list);

  Text roomEditText_;
  std::map<Label, Text> labels_;
  std::vector<Text> comboEntries_;
  int selectedComboPosition_ = -1;
  std::vector<Row> streamerRows_;
  std::vector<Row> sourceRows_;
  std::vector<Text> messages_;
};

}  // namespace quillane
