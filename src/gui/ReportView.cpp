#include "gui/ReportView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quillane {

namespace {

constexpr int kRowHeight = 20;

}  // namespace

ReportView::ReportView(const std::vector<Column>& columns, QWidget* parent)
    : QTableWidget(0, static_cast<int>(columns.size()), parent) {
  for (int i = 0; i < columnCount(); ++i) {
    const Column& column = columns[static_cast<std::size_t>(i)];
    setHorizontalHeaderItem(i, new QTableWidgetItem(column.title));
    setColumnWidth(i, column.width);
  }
  QHeaderView* header = horizontalHeader();
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setSectionsClickable(true);
  header->setSectionsMovable(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setWordWrap(false);
}

int ReportView::AppendRow() {
  const int row = rowCount();
  insertRow(row);
  for (int column = 0; column < columnCount(); ++column) {
    auto* item = new QTableWidgetItem();
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    setItem(row, column, item);
  }
  return row;
}

void ReportView::SetCellText(int row, int column, const QString& text) {
  QTableWidgetItem* cell = item(row, column);
  if (cell == nullptr) return;
  cell->setText(text);
  if (column == toolTipColumn_) cell->setToolTip(text);
}

QString ReportView::CellText(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? cell->text() : QString();
}

int ReportView::SelectedRow() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void ReportView::mousePressEvent(QMouseEvent* event) {
  QTableWidget::mousePressEvent(event);
  // The list control leaves no row selected after a press on the empty area, whatever the
  // view's own selection command for that press was.
  if (!indexAt(event->position().toPoint()).isValid()) clearSelection();
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    event->accept();
    emit copyPressed();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt handles a double-click that does not hit the row just pressed as a press, and reports
  // none on the empty area; both are double-clicks here.
  QTableWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit leftButtonDoubleClicked();
}

}  // namespace quillane
