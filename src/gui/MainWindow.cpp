/*
 * Builds the one window's controls at fixed pixel places and passes their events on: most become
 * WindowEvents delivered to the single event handler, and the recording, watch list, play, cancel
 * and close actions go to their own handlers. An action whose handler is unset does nothing. The
 * WindowOperations overrides convert between Text and QString and route each ListView to one of
 * the two report views. Right-click menus are built fresh on each request and deleted once
 * dismissed. The `recording_` and `busy_` flags are shared state: the first shapes the source
 * menu, the second keeps the wait cursor's set and restore calls paired.
 */
#include "gui/MainWindow.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>

#include "app/ListLayout.h"
#include "gui/PressLabel.h"
#include "gui/QtText.h"
#include "gui/ReportView.h"
#include "text/Literals.h"

namespace quillane {

namespace {

// A bold font of the given pixel height in a face that has simplified Chinese glyphs: the first
// installed of some common faces, else the first face that declares the script, else the default.
QFont ChineseBoldFont(int pixelHeight) {
  // The family list holds the preferred faces that are installed, in the order listed. When none
  // of them are installed it holds the first installed face that declares the script, and when
  // there is no such face the default family stays.
  QFont font;
  const QStringList installed = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
  QStringList faces;
  for (const char* preferred : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC",
                                "Microsoft YaHei", "SimSun"}) {
    if (installed.contains(QString::fromLatin1(preferred))) faces << QString::fromLatin1(preferred);
  }
  if (faces.isEmpty() && !installed.isEmpty()) faces << installed.first();
  if (!faces.isEmpty()) font.setFamilies(faces);
  font.setPixelSize(pixelHeight);
  font.setBold(true);
  return font;
}

// The view's columns as the list layout defines them.
template <typename Row, std::size_t N>
std::vector<ReportView::Column> ViewColumns(const std::array<Column<Row>, N>& columns) {
  // The caption is converted with its explicit length because a string view's data need not end in
  // a zero.
  std::vector<ReportView::Column> view;
  for (const Column<Row>& column : columns)
    view.push_back(
        {QString::fromUtf8(column.caption.data(), static_cast<qsizetype>(column.caption.size())),
         column.width});
  return view;
}

// Only the WindowText role changes, so the widget keeps the rest of the palette it inherits.
void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

}  // namespace

MainWindow::MainWindow() {
  setWindowTitle(Chinese("Quillane     By：Tevlar"));
  // The controls must exist before ConnectEvents, because every connect call takes their pointers.
  CreateControls();
  ConnectEvents();
  // Frame-less platforms keep this size; showEvent takes a real frame off the client area.
  setFixedSize(kOuterWidth, kOuterHeight);
  move(kLeft, kTop);
}

MainWindow::~MainWindow() {
  SetBusy(false);  // gives the wait cursor back
}

void MainWindow::CreateControls() {
  // The look of one label, so that makeLabel can set every label the same way.
  struct LabelLook {
    const char* name;
    const char* text;
    QRect place;
    QColor colour;
    int boldPixels;  // 0: the default font
  };
  const QColor red(255, 0, 0);
  const QColor blue(0, 0, 255);
  const QColor grey(128, 128, 128);
  const QColor black(0, 0, 0);
  // The lambda returns the label it was given, so a caller can keep the pointer. PressLabel goes
  // through it too, as a QLabel.
  auto makeLabel = [this](QLabel* label, const LabelLook& look) {
    label->setObjectName(Chinese(look.name));
    label->setText(Chinese(look.text));
    label->setGeometry(look.place);
    label->setTextFormat(Qt::PlainText);  // texts from the site are never markup
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColour(label, look.colour);
    if (look.boldPixels > 0) label->setFont(ChineseBoldFont(look.boldPixels));
    return label;
  };

  // The caption labels are owned by the window as their parent and are never referred to again.
  makeLabel(new QLabel(this), {"标签1", "房间号:", QRect(6, 11, 48, 24), black, 0});
  roomEdit_ = new QLineEdit(this);
  roomEdit_->setObjectName(Chinese("房间号"));
  roomEdit_->setGeometry(63, 12, 128, 24);
  roomButton_ = new QPushButton(Chinese("获取"), this);
  roomButton_->setObjectName(Chinese("按钮1"));
  roomButton_->setGeometry(198, 7, 80, 32);
  makeLabel(new QLabel(this), {"标签2", "分类:", QRect(336, 14, 40, 24), black, 0});
  categoryCombo_ = new QComboBox(this);
  categoryCombo_->setObjectName(Chinese("组合框1"));
  categoryCombo_->setGeometry(384, 14, 120, 20);
  categoryCombo_->setEditable(false);
  categoryCombo_->setInsertPolicy(QComboBox::InsertAtBottom);
  categoryButton_ = new QPushButton(Chinese("获取分类"), this);
  categoryButton_->setObjectName(Chinese("按钮2"));
  categoryButton_->setGeometry(512, 6, 80, 32);
  makeLabel(new QLabel(this), {"标签3", "当前分类:", QRect(280, 48, 80, 24), red, 16});
  categoryName_ = makeLabel(new QLabel(this), {"标签4", "", QRect(360, 47, 144, 24), red, 16});

  streamers_ = new ReportView(ViewColumns(kStreamerColumns), this);
  streamers_->setObjectName(Chinese("主播列表"));
  streamers_->setGeometry(8, 75, 603, 162);

  previousPage_ = new PressLabel(this);
  makeLabel(previousPage_, {"上一页", "上一页", QRect(364, 242, 64, 22), blue, 14});
  previousPage_->setCursor(Qt::PointingHandCursor);
  currentPage_ = makeLabel(new QLabel(this), {"当前页", "", QRect(444, 248, 16, 16), red, 14});
  totalPages_ = makeLabel(new QLabel(this), {"总页数", "", QRect(462, 248, 26, 16), grey, 14});
  nextPage_ = new PressLabel(this);
  makeLabel(nextPage_, {"下一页", "下一页", QRect(510, 242, 64, 22), blue, 14});
  nextPage_->setCursor(Qt::PointingHandCursor);

  sources_ = new ReportView(ViewColumns(kSourceColumns), this);
  sources_->setObjectName(Chinese("源地址"));
  sources_->setGeometry(5, 275, 603, 186);
  sources_->SetToolTipColumn(kAddressColumn);
  // With a custom policy, a right-click emits customContextMenuRequested with the point, and
  // ConnectEvents routes that signal to ShowSourceMenu.
  sources_->setContextMenuPolicy(Qt::CustomContextMenu);

  // In the free strip left of 上一页, beside the paging it reports on, and inside the client
  // area whatever height a window manager's frame takes.
  statusLine_ = makeLabel(new QLabel(this), {"状态栏", "", QRect(8, 240, 348, 32), grey, 0});
  statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  // The strip under 源地址: the recording's line, its 停止 while it runs, and 录制列表.
  recordingLine_ = makeLabel(new QLabel(this), {"录制状态", "", QRect(8, 466, 420, 24), black, 0});
  recordingLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  stopRecording_ = new QPushButton(Chinese("停止"), this);
  stopRecording_->setObjectName(Chinese("停止录制"));
  stopRecording_->setGeometry(432, 464, 72, 28);
  // The button stays hidden until SetRecording(true) shows it.
  stopRecording_->hide();
  watchList_ = new QPushButton(Chinese("录制列表"), this);
  watchList_->setObjectName(Chinese("录制列表按钮"));
  watchList_->setGeometry(512, 464, 96, 28);
  // The same right-click handling as 源地址, routed to ShowStreamerMenu.
  streamers_->setContextMenuPolicy(Qt::CustomContextMenu);
}

void MainWindow::ConnectEvents() {
  // Enter in the edit box does what the button does; the combo box's own index changes (when it
  // is filled) are not the user's pick.
  connect(roomButton_, &QPushButton::clicked, this,
          [this] { Deliver(WindowEvent::RoomButtonClicked); });
  connect(roomEdit_, &QLineEdit::returnPressed, this,
          [this] { Deliver(WindowEvent::RoomButtonClicked); });
  connect(categoryButton_, &QPushButton::clicked, this,
          [this] { Deliver(WindowEvent::CategoryButtonClicked); });
  // `activated` fires only on the user's pick, so refilling the box sends no CategoryChosen.
  connect(categoryCombo_, &QComboBox::activated, this,
          [this] { Deliver(WindowEvent::CategoryChosen); });
  connect(previousPage_, &PressLabel::leftButtonPressed, this,
          [this] { Deliver(WindowEvent::PreviousPagePressed); });
  connect(nextPage_, &PressLabel::leftButtonPressed, this,
          [this] { Deliver(WindowEvent::NextPagePressed); });
  connect(streamers_, &ReportView::leftButtonDoubleClicked, this,
          [this] { Deliver(WindowEvent::StreamerDoubleClicked); });
  connect(sources_, &ReportView::leftButtonDoubleClicked, this,
          [this] { Deliver(WindowEvent::SourceDoubleClicked); });
  connect(sources_, &ReportView::copyPressed, this,
          [this] { Deliver(WindowEvent::SourceCopyPressed); });
  connect(sources_, &QWidget::customContextMenuRequested, this, &MainWindow::ShowSourceMenu);
  connect(stopRecording_, &QPushButton::clicked, this, [this] {
    if (stopRecordingHandler_) stopRecordingHandler_();
  });
  connect(watchList_, &QPushButton::clicked, this, [this] {
    if (watchListHandler_) watchListHandler_();
  });
  connect(streamers_, &QWidget::customContextMenuRequested, this, &MainWindow::ShowStreamerMenu);
  auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // WindowShortcut makes Esc fire anywhere in this window while it is active.
  cancel->setContext(Qt::WindowShortcut);
  connect(cancel, &QShortcut::activated, this, [this] {
    if (cancelHandler_) cancelHandler_();
  });
}

// Replacing any handler takes effect on the next event; nothing that was already delivered is
// affected.
void MainWindow::SetEventHandler(EventHandler handler) {
  handler_ = std::move(handler);
}

void MainWindow::SetCancelHandler(Handler handler) {
  cancelHandler_ = std::move(handler);
}

void MainWindow::SetPlayHandler(Handler handler) {
  playHandler_ = std::move(handler);
}

// On a row: copy its address, copy every row, play it; on the empty area only copy every row;
// nothing when the list is empty. A right-click on a row selects it first, as a left click does.
void MainWindow::ShowSourceMenu(const QPoint& place) {
  // An empty list gets no menu at all, not even 复制全部.
  if (sources_->rowCount() == 0) return;
  const QModelIndex index = sources_->indexAt(place);
  // The menu's parent is the window, and WA_DeleteOnClose deletes it once it is dismissed, so
  // repeated right-clicks do not pile up menus.
  auto* menu = new QMenu(this);
  menu->setObjectName(Chinese("源地址菜单"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (index.isValid()) {
    // The row is selected first, so the menu's actions work on the row that was clicked, just as a
    // left click would.
    sources_->selectRow(index.row());
    menu->addAction(Chinese("复制地址"), this, [this] { Deliver(WindowEvent::SourceCopyPressed); });
  }
  menu->addAction(Chinese("复制全部"), this, [this] { Deliver(WindowEvent::CopyAllPressed); });
  if (index.isValid()) {
    menu->addAction(Chinese("用播放器播放"), this, [this] {
      if (playHandler_) playHandler_();
    });
  }
  // For example, while recording, a right-click below the last row offers 复制全部 and 停止录制. When not
  // recording, the same click offers only 复制全部.
  if (recording_) {
    menu->addAction(Chinese("停止录制"), this, [this] {
      if (stopRecordingHandler_) stopRecordingHandler_();
    });
  } else if (index.isValid()) {
    menu->addAction(Chinese("录制…"), this, [this] {
      if (recordHandler_) recordHandler_();
    });
  }
  // popup returns at once; each action's lambda runs later, when the user picks it.
  menu->popup(sources_->viewport()->mapToGlobal(place));
}

// On a row: add its room to 录制列表.
void MainWindow::ShowStreamerMenu(const QPoint& place) {
  const QModelIndex index = streamers_->indexAt(place);
  if (!index.isValid()) return;
  streamers_->selectRow(index.row());
  auto* menu = new QMenu(this);
  menu->setObjectName(Chinese("主播列表菜单"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The room is read now and captured by value, so the entry added is that of the clicked row even
  // if the list changes before the pick.
  const Text room = ToText(streamers_->CellText(index.row(), kRoomNumberColumn));
  menu->addAction(Chinese("加入录制列表"), this, [this, room] {
    if (addToWatchListHandler_) addToWatchListHandler_(room);
  });
  menu->popup(streamers_->viewport()->mapToGlobal(place));
}

void MainWindow::SetWatchListHandler(Handler handler) {
  watchListHandler_ = std::move(handler);
}

void MainWindow::SetAddToWatchListHandler(std::function<void(const Text& room)> handler) {
  addToWatchListHandler_ = std::move(handler);
}

void MainWindow::SetCloseHandler(Handler handler) {
  closeHandler_ = std::move(handler);
}

void MainWindow::SetCloseGuard(std::function<bool()> guard) {
  closeGuard_ = std::move(guard);
}

void MainWindow::SetRecordHandler(Handler handler) {
  recordHandler_ = std::move(handler);
}

void MainWindow::SetStopRecordingHandler(Handler handler) {
  stopRecordingHandler_ = std::move(handler);
}

void MainWindow::SetRecording(bool recording) {
  // ShowSourceMenu reads this flag to choose between offering 停止录制 and 录制….
  recording_ = recording;
  stopRecording_->setVisible(recording);
}

void MainWindow::SetRecordingLine(const Text& text) {
  recordingLine_->setText(ToQString(text));
}

void MainWindow::Deliver(WindowEvent event) {
  if (handler_) handler_(event);
}

void MainWindow::SetBusy(bool busy) {
  // Qt keeps override cursors on a stack, so this check keeps one set paired with one restore. Two
  // SetBusy(true) calls push one cursor and one SetBusy(false) removes it. The destructor's
  // SetBusy(false) restores nothing when the window is not busy.
  if (busy == busy_) return;
  busy_ = busy;
  for (QWidget* control : std::initializer_list<QWidget*>{roomButton_, categoryButton_,
                                                          categoryCombo_, previousPage_, nextPage_})
    control->setEnabled(!busy);
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

void MainWindow::SetStatusText(const Text& text) {
  statusLine_->setText(ToQString(text));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A guard that returns false keeps the window open, and the close handler does not run.
  if (closeGuard_ && !closeGuard_()) {
    event->ignore();
    return;
  }
  if (closeHandler_) closeHandler_();
  // The base handler accepts the event, so the window closes.
  QWidget::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The outer size is fixed; where the platform draws a frame, the client area gives way.
  const QSize frame = frameGeometry().size() - geometry().size();
  setFixedSize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
}

ReportView* MainWindow::View(ListView list) const {
  // Any ListView other than Streamers maps to 源地址.
  return list == ListView::Streamers ? streamers_ : sources_;
}

QLabel* MainWindow::LabelOf(Label label) const {
  switch (label) {
    case Label::CurrentCategory:
      return categoryName_;
    case Label::CurrentPage:
      return currentPage_;
    case Label::TotalPages:
      return totalPages_;
  }
  // Reached only for a value outside the enum's cases; it falls back to the category label.
  return categoryName_;
}

Text MainWindow::RoomEditText() {
  return ToText(roomEdit_->text());
}

void MainWindow::SetLabelText(Label label, const Text& text) {
  LabelOf(label)->setText(ToQString(text));
}

void MainWindow::AppendComboEntry(const Text& text) {
  // Qt selects the first entry an empty combo box gets; the list control selects nothing.
  const bool wasEmpty = categoryCombo_->count() == 0;
  // The blocker silences the box's signals while the entry is added and the index is reset.
  const QSignalBlocker blocker(categoryCombo_);
  categoryCombo_->addItem(ToQString(text));
  // Index -1 leaves no entry selected, so SelectedComboPosition returns -1 until the user picks
  // one.
  if (wasEmpty) categoryCombo_->setCurrentIndex(-1);
}

void MainWindow::ClearCombo() {
  const QSignalBlocker blocker(categoryCombo_);
  categoryCombo_->clear();
}

int MainWindow::SelectedComboPosition() {
  // This is -1 while nothing is selected, for example after ClearCombo or after the first entry is
  // appended.
  return categoryCombo_->currentIndex();
}

void MainWindow::DeleteAllRows(ListView list) {
  View(list)->setRowCount(0);
}

int MainWindow::AppendRow(ListView list) {
  return View(list)->AppendRow();
}

void MainWindow::SetCell(ListView list, int row, int column, const Text& text) {
  View(list)->SetCellText(row, column, ToQString(text));
}

Text MainWindow::CellText(ListView list, int row, int column) {
  return ToText(View(list)->CellText(row, column));
}

int MainWindow::SelectedRow(ListView list) {
  return View(list)->SelectedRow();
}

int MainWindow::RowCount(ListView list) {
  return View(list)->rowCount();
}

void MainWindow::ShowMessage(const Text& text) {
  // The caption is built once, on the first message.
  static const QString caption = Chinese("信息：");
  // No owner window, modal for the whole program: the handler waits here until OK is pressed.
  QMessageBox box(QMessageBox::Critical, caption, ToQString(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  // exec runs a nested event loop until the box is closed.
  box.exec();
}

void MainWindow::SetClipboardText(const Text& text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
}

}  // namespace quillane
