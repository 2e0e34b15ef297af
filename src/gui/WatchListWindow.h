#pragma once

// 录制列表: a window of its own that lists the watched rooms (房间号, 画质, 状态, 文件, 大小,
// 时长), with 添加 (a room number typed in), 删除, 停止 and 打开所在文件夹 for the selected row;
// 录制结束后转为 MP4 for the rooms' recordings, and 修复 FLV 文件… for files the user picks
// (repaired on a thread of their own, what was mended shown in a dialog).

#include <QWidget>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "gui/WindowWatcher.h"
#include "text/Text.h"

class QCheckBox;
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

  ~WatchListWindow() override;  // waits for a repair that runs

  void SetFolderOpener(FolderOpener opener) { opener_ = std::move(opener); }

  // The files to repair; empty when the user cancelled. Tests give their own.
  using FilesChooser = std::function<std::vector<std::filesystem::path>()>;
  void SetFilesChooser(FilesChooser chooser) { filesChooser_ = std::move(chooser); }
  // Shows what a repair did (a message box); tests give their own.
  using ReportShower = std::function<void(const Text& report)>;
  void SetReportShower(ReportShower shower) { reportShower_ = std::move(shower); }

  // The MP4 choice shown, and what is told when the user changes it.
  void SetMp4Choice(bool mp4, std::function<void(bool)> changed);

  // Fills the list from the watcher's rooms, keeping the selected room selected.
  void Refresh();

 private:
  std::string SelectedRoom() const;
  void OnAdd();
  void OnOpenFolder();
  void OnRepair();
  void OnRepaired(const Text& report);

  WindowWatcher& watcher_;
  FolderOpener opener_;
  ReportView* list_ = nullptr;
  QLineEdit* roomEdit_ = nullptr;
  QLabel* problem_ = nullptr;
  QCheckBox* mp4_ = nullptr;
  QPushButton* repair_ = nullptr;
  std::function<void(bool)> mp4Changed_;
  FilesChooser filesChooser_;
  ReportShower reportShower_;
  std::thread repairing_;
};

}  // namespace quillane
