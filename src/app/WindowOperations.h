#pragma once

// What the event table and the presenter may do to the window: read an event's inputs, show a
// result. The Qt window implements it, and so do the fakes of the tests. Texts are code page 936
// here; the window converts at its own boundary. Rows and columns count from 0.

#include "text/Text.h"

namespace quillane {

enum class Label {
  CurrentCategory,  // 标签4: the chosen category's name
  CurrentPage,      // 当前页
  TotalPages,       // 总页数: "/" and the page count
};

enum class ListView {
  Streamers,  // 主播列表: 主播, 直播标题, 在线人数, 房间号
  Sources,    // 源地址: 画质, 地址
};

class WindowOperations {
 public:
  virtual ~WindowOperations() = default;

  // 房间号: the edit box's content.
  virtual Text RoomEditText() = 0;

  virtual void SetLabelText(Label label, const Text& text) = 0;

  // 组合框1: entries are appended at the end; the selected position is -1 when none.
  virtual void AppendComboEntry(const Text& text) = 0;
  virtual void ClearCombo() = 0;
  virtual int SelectedComboPosition() = 0;

  virtual void DeleteAllRows(ListView list) = 0;
  // Appends an empty row and returns its index.
  virtual int AppendRow(ListView list) = 0;
  virtual void SetCell(ListView list, int row, int column, const Text& text) = 0;
  // The empty text for a row or column that does not exist (row -1 included).
  virtual Text CellText(ListView list, int row, int column) = 0;
  virtual int SelectedRow(ListView list) = 0;
  virtual int RowCount(ListView list) = 0;

  // Modal box: error icon, one OK button, caption "信息：". Returns when it was closed.
  virtual void ShowMessage(const Text& text) = 0;

  // Replaces the clipboard's content by exactly this text.
  virtual void SetClipboardText(const Text& text) = 0;
};

}  // namespace quillane
