#pragma once

// 录制列表: a window of its own that lists the watched rooms (房间号, 画质, 状态, 文件, 大小,
// 时长), with 添加 (a room number typed in), 删除, 停止 and 打开所在文件夹 for the selected row.

#include <QWidget>
#include <filesystem>
#include <functional>

#include "gui/WindowWatcher.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillane {

class ReportView;

class WatchListWindow : public QWidget {
 public:
  // Opens a folder for the user; tests give their own.
  using FolderOpener = std::function<void(const std::filesystem::path& folder)>;

  WatchListWindow(WindowWatcher& watcher, QWidget* owner);

  void SetFolderOpener(FolderOpener opener) { opener_ = std::move(opener); }

  // Fills the list from the watcher's rooms, keeping the selected room selected.
  void Refresh();

 private:
  std::string SelectedRoom() const;
  void OnAdd();
  void OnOpenFolder();

  WindowWatcher& watcher_;
  FolderOpener opener_;
  ReportView* list_ = nullptr;
  QLineEdit* roomEdit_ = nullptr;
  QLabel* problem_ = nullptr;
};

}  // namespace quillane
