/*
 * Builds the room list window over a WindowWatcher: the buttons, and the return key in the room
 * field, call the watcher's Add, Remove and Stop, and Refresh rebuilds the rows from its Rooms and
 * Problem. The folder opener, file chooser and report shower are function members set to Qt's
 * dialogs here and replaceable through setters. A repair runs the chosen files on the repairing_
 * thread and posts the report back through the window's event loop; OnRepaired joins the thread,
 * enables the button again and shows the report. The destructor joins a repair still running.
 */
#include "gui/WatchListWindow.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "app/JobTexts.h"
#include "app/WatchRows.h"
#include "gui/QtExecutor.h"
#include "gui/QtText.h"
#include "gui/ReportView.h"
#include "platform/Utf8Path.h"
#include "service/FileRepair.h"
#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane {
namespace {

// Pairs each caption with the width of the same index, so the widths are read by the captions'
// count.
std::vector<ReportView::Column> Columns() {
  std::vector<ReportView::Column> columns;
  for (std::size_t i = 0; i < kWatchColumnCaptions.size(); ++i)
    columns.push_back({QString::fromUtf8(kWatchColumnCaptions[i]), kWatchColumnWidths[i]});
  return columns;
}

}  // namespace

WatchListWindow::WatchListWindow(WindowWatcher& watcher, QWidget* owner)
    : QWidget(owner, Qt::Window), watcher_(watcher) {
  setObjectName(Chinese("录制列表"));
  setWindowTitle(Chinese("录制列表"));
  setFixedSize(680, 372);
  filesChooser_ = [this] {
    std::vector<std::filesystem::path> files;
    for (const QString& name : QFileDialog::getOpenFileNames(
             this, Chinese("修复 FLV 文件"), QString(), Chinese("FLV 视频 (*.flv);;所有文件 (*)")))
      files.push_back(platform::PathFromUtf8(name.toStdString()));
    return files;
  };
  reportShower_ = [this](const Text& report) {
    QMessageBox::information(this, Chinese("修复 FLV 文件"), ToQString(report));
  };
  opener_ = [](const std::filesystem::path& folder) {
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(platform::PathToUtf8(folder))));
  };

  list_ = new ReportView(Columns(), this);
  list_->setObjectName(Chinese("录制房间"));
  list_->setGeometry(8, 8, 664, 250);
  list_->SetToolTipColumn(3);

  auto* label = new QLabel(Chinese("房间号:"), this);
  label->setGeometry(8, 270, 48, 24);
  roomEdit_ = new QLineEdit(this);
  roomEdit_->setObjectName(Chinese("录制房间号"));
  roomEdit_->setGeometry(60, 270, 128, 24);
  // Every button sits on the same row at y 266, 32 high, and its object name repeats its caption.
  auto button = [this](const char* text, int x, int width, auto action) {
    auto* pushButton = new QPushButton(Chinese(text), this);
    pushButton->setObjectName(Chinese(text));
    pushButton->setGeometry(x, 266, width, 32);
    connect(pushButton, &QPushButton::clicked, this, action);
    return pushButton;
  };
  button("添加", 196, 72, [this] { OnAdd(); });
  button("删除", 276, 72, [this] {
    // An empty room means no row is selected, so nothing is removed.
    if (const std::string room = SelectedRoom(); !room.empty()) watcher_.Remove(room);
  });
  button("停止", 356, 72, [this] {
    if (const std::string room = SelectedRoom(); !room.empty()) watcher_.Stop(room);
  });
  button("打开所在文件夹", 436, 120, [this] { OnOpenFolder(); });
  repair_ = button("修复 FLV 文件…", 564, 108, [this] { OnRepair(); });
  connect(roomEdit_, &QLineEdit::returnPressed, this, [this] { OnAdd(); });

  mp4_ = new QCheckBox(Chinese("录制结束后转为 MP4"), this);
  mp4_->setObjectName(Chinese("录制结束后转为 MP4"));
  mp4_->setGeometry(8, 306, 300, 24);
  connect(mp4_, &QCheckBox::toggled, this, [this](bool checked) {
    // A copy: telling it sets the choice here again, which replaces mp4Changed_.
    if (const std::function<void(bool)> changed = mp4Changed_) changed(checked);
  });

  problem_ = new QLabel(this);
  problem_->setObjectName(Chinese("录制列表问题"));
  problem_->setGeometry(8, 338, 664, 24);
  problem_->setTextFormat(Qt::PlainText);
  Refresh();
}

WatchListWindow::~WatchListWindow() {
  if (repairing_.joinable()) repairing_.join();
}

void WatchListWindow::SetMp4Choice(bool mp4, std::function<void(bool)> changed) {
  // Cleared first because setChecked emits toggled when the state changes; neither the old nor the
  // new callback is told of a change the user did not make.
  mp4Changed_ = nullptr;
  mp4_->setChecked(mp4);
  mp4Changed_ = std::move(changed);
}

std::string WatchListWindow::SelectedRoom() const {
  const int row = list_->SelectedRow();
  if (row < 0) return {};
  // The cell holds the code page 936 text shown; taking it back and then to UTF-8 gives the same
  // form that entry.room is compared in.
  return GbkToUtf8(ToText(list_->CellText(row, 0)));
}

void WatchListWindow::OnAdd() {
  // Leading and trailing blanks are dropped; an all-blank field adds nothing and is left as typed.
  const std::string room = roomEdit_->text().trimmed().toStdString();
  if (room.empty()) return;
  watcher_.Add({room, ""});
  roomEdit_->clear();
}

void WatchListWindow::OnOpenFolder() {
  const std::string room = SelectedRoom();
  for (const WatchedRoomView& view : watcher_.Rooms()) {
    // Every matching room with a known file opens its folder; a room without a file yet opens
    // nothing.
    if (view.entry.room == room && !view.file.empty()) opener_(view.file.parent_path());
  }
}

void WatchListWindow::Refresh() {
  // Read before the rows are cleared, since setRowCount(0) drops the selection.
  const std::string selected = SelectedRoom();
  list_->setRowCount(0);
  for (const WatchedRoomView& room : watcher_.Rooms()) {
    const int row = list_->AppendRow();
    const std::array<Text, 6> cells = WatchRowCells(room);
    for (std::size_t column = 0; column < cells.size(); ++column)
      list_->SetCellText(row, static_cast<int>(column), ToQString(cells[column]));
    // Selecting by room rather than by row index keeps the choice when rows are added or move; a
    // room that has gone leaves no row selected.
    if (room.entry.room == selected) list_->selectRow(row);
  }
  const std::string& problem = watcher_.Problem();
  if (!problem.empty()) {
    // A problem with the watch list file takes the line over, even while a repair runs.
    problem_->setText(Chinese("录制列表文件：") + QString::fromStdString(problem));
  } else {
    // joinable stays true until OnRepaired joins the thread, so a Refresh during a repair keeps
    // the notice.
    problem_->setText(repairing_.joinable() ? Chinese("正在修复…") : QString());
  }
}

// The files are repaired one after the other on a thread of their own; the window goes on.
void WatchListWindow::OnRepair() {
  // One repair at a time: a press before OnRepaired has run does nothing, besides the button being
  // disabled.
  if (repairing_.joinable()) return;
  const std::vector<std::filesystem::path> files = filesChooser_();
  if (files.empty()) return;
  repair_->setEnabled(false);
  problem_->setText(Chinese("正在修复…"));
  // The MP4 choice is read once here, so changing it during the repair does not affect this one.
  const PartConversion conversion{mp4_->isChecked(), false};
  // The files and the conversion are copied into the thread, which touches no widget; its report
  // comes back through PostTo(this), so OnRepaired runs on the window's thread.
  repairing_ = std::thread([this, files, conversion, post = PostTo(this)] {
    Text report;
    for (const std::filesystem::path& file : files) {
      RepairRequest request;
      request.input = file;
      request.conversion = conversion;
      // Reports are joined in the order the files were chosen.
      report += RepairFileText(file, RepairFile(request));
    }
    post([this, report] { OnRepaired(report); });
  });
}

void WatchListWindow::OnRepaired(const Text& report) {
  // The thread posts this call as its last step, so the join only waits for it to return.
  repairing_.join();
  repair_->setEnabled(true);
  Refresh();
  reportShower_(report);
}

}  // namespace quillane
