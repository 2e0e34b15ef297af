#include "gui/WatchListWindow.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "app/WatchRows.h"
#include "gui/QtText.h"
#include "gui/ReportView.h"
#include "platform/Utf8Path.h"
#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane {
namespace {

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
  setFixedSize(680, 340);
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
  auto button = [this](const char* text, int x, int width, auto action) {
    auto* pushButton = new QPushButton(Chinese(text), this);
    pushButton->setObjectName(Chinese(text));
    pushButton->setGeometry(x, 266, width, 32);
    connect(pushButton, &QPushButton::clicked, this, action);
    return pushButton;
  };
  button("添加", 196, 72, [this] { OnAdd(); });
  button("删除", 276, 72, [this] {
    if (const std::string room = SelectedRoom(); !room.empty()) watcher_.Remove(room);
  });
  button("停止", 356, 72, [this] {
    if (const std::string room = SelectedRoom(); !room.empty()) watcher_.Stop(room);
  });
  button("打开所在文件夹", 436, 120, [this] { OnOpenFolder(); });
  connect(roomEdit_, &QLineEdit::returnPressed, this, [this] { OnAdd(); });

  problem_ = new QLabel(this);
  problem_->setObjectName(Chinese("录制列表问题"));
  problem_->setGeometry(8, 306, 664, 24);
  problem_->setTextFormat(Qt::PlainText);
  Refresh();
}

std::string WatchListWindow::SelectedRoom() const {
  const int row = list_->SelectedRow();
  if (row < 0) return {};
  return GbkToUtf8(ToText(list_->CellText(row, 0)));
}

void WatchListWindow::OnAdd() {
  const std::string room = roomEdit_->text().trimmed().toStdString();
  if (room.empty()) return;
  watcher_.Add({room, ""});
  roomEdit_->clear();
}

void WatchListWindow::OnOpenFolder() {
  const std::string room = SelectedRoom();
  for (const WatchedRoomView& view : watcher_.Rooms()) {
    if (view.entry.room == room && !view.file.empty()) opener_(view.file.parent_path());
  }
}

void WatchListWindow::Refresh() {
  const std::string selected = SelectedRoom();
  list_->setRowCount(0);
  for (const WatchedRoomView& room : watcher_.Rooms()) {
    const int row = list_->AppendRow();
    const std::array<Text, 6> cells = WatchRowCells(room);
    for (std::size_t column = 0; column < cells.size(); ++column)
      list_->SetCellText(row, static_cast<int>(column), ToQString(cells[column]));
    if (room.entry.room == selected) list_->selectRow(row);
  }
  const std::string& problem = watcher_.Problem();
  problem_->setText(problem.empty() ? QString()
                                    : Chinese("录制列表文件：") + QString::fromStdString(problem));
}

}  // namespace quillane
