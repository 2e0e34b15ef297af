#pragma once

#include <QWidget>
#include <functional>

#include "app/Events.h"
#include "app/WindowOperations.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillane {

class PressLabel;
class ReportView;

// The program's one window: fixed controls at fixed places, no layout. It turns the events it
// handles into WindowEvents for the handler and serves the window operations; texts cross
// between code page 936 and Qt's UTF-16 here and nowhere else.
class MainWindow : public QWidget, public WindowOperations {
 public:
  using EventHandler = std::function<void(WindowEvent)>;
  using Handler = std::function<void()>;

  // The outer size (frame included) and place on the screen: 505 high for the lists and
  // their controls, and a strip under 源地址 for the recording's line and buttons.
  static constexpr int kOuterWidth = 619;
  static constexpr int kStripHeight = 32;
  static constexpr int kOuterHeight = 505 + kStripHeight;
  static constexpr int kLeft = 50;
  static constexpr int kTop = 50;

  MainWindow();
  ~MainWindow() override;

  // Receives the window's events; until one is set they do nothing.
  void SetEventHandler(EventHandler handler);
  // Esc: the user asks to cancel the running work.
  void SetCancelHandler(Handler handler);
  // 用播放器播放 of 源地址's menu.
  void SetPlayHandler(Handler handler);
  // The window is closing: runs before it closes.
  void SetCloseHandler(Handler handler);
  // Asked before the window closes; false keeps it open.
  void SetCloseGuard(std::function<bool()> guard);
  // 录制… and 停止录制 of 源地址's menu, and the strip's 停止.
  void SetRecordHandler(Handler handler);
  void SetStopRecordingHandler(Handler handler);
  // The strip's 录制列表, and 加入录制列表 of 主播列表's menu (with the row's room).
  void SetWatchListHandler(Handler handler);
  void SetAddToWatchListHandler(std::function<void(const Text& room)> handler);

  // While a recording runs: the strip's 停止 shows, and the menu offers 停止录制 for 录制….
  void SetRecording(bool recording);
  bool Recording() const { return recording_; }
  // The strip's line under 源地址.
  void SetRecordingLine(const Text& text);

  // While network work runs: the controls that start network work are greyed and a wait cursor
  // shows; everything else keeps working.
  void SetBusy(bool busy);
  bool Busy() const { return busy_; }
  // The status line beside the paging labels.
  void SetStatusText(const Text& text);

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

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void ConnectEvents();
  void Deliver(WindowEvent event);
  void ShowSourceMenu(const QPoint& place);
  void ShowStreamerMenu(const QPoint& place);
  ReportView* View(ListView list) const;
  QLabel* LabelOf(Label label) const;

  EventHandler handler_;
  Handler cancelHandler_;
  Handler playHandler_;
  Handler closeHandler_;
  std::function<bool()> closeGuard_;
  Handler recordHandler_;
  Handler stopRecordingHandler_;
  Handler watchListHandler_;
  std::function<void(const Text& room)> addToWatchListHandler_;
  bool busy_ = false;
  bool recording_ = false;
  QLabel* recordingLine_ = nullptr;
  QPushButton* stopRecording_ = nullptr;
  QPushButton* watchList_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QLineEdit* roomEdit_ = nullptr;
  QPushButton* roomButton_ = nullptr;
  QPushButton* categoryButton_ = nullptr;
  QComboBox* categoryCombo_ = nullptr;
  QLabel* categoryName_ = nullptr;
  QLabel* currentPage_ = nullptr;
  QLabel* totalPages_ = nullptr;
  PressLabel* previousPage_ = nullptr;
  PressLabel* nextPage_ = nullptr;
  ReportView* streamers_ = nullptr;
  ReportView* sources_ = nullptr;
};

}  // namespace quillane
