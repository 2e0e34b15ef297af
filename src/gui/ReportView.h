#pragma once

#include <QStringList>
#include <QTableWidget>
#include <vector>

namespace quillane {

// A report list: a header whose columns can be clicked and dragged, grid lines, one whole row
// selected at a time, no editing, no row header, every cell plain text.
// Unlike Qt's item views it behaves like the classic list control where the program relies on
// it: a press on the empty area leaves no row selected, and a double-click anywhere in the list
// (on a row or on the empty area) is reported, after the press has updated the selection.
class ReportView : public QTableWidget {
  Q_OBJECT

 public:
  struct Column {
    QString title;
    int width;
  };

  ReportView(const std::vector<Column>& columns, QWidget* parent = nullptr);

  // Appends a row of empty cells and returns its index.
  int AppendRow();
  // Ignored for a cell that does not exist.
  void SetCellText(int row, int column, const QString& text);
  // The cells of this column show their whole text as a tooltip (the column may cut it).
  void SetToolTipColumn(int column) { toolTipColumn_ = column; }
  // The empty text for a cell that does not exist (row -1 included).
  QString CellText(int row, int column) const;
  // -1 when no row is selected.
  int SelectedRow() const;

 signals:
  void leftButtonDoubleClicked();
  // The platform's copy keys (Ctrl+C); the view's own copy of the current cell is not made.
  void copyPressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int toolTipColumn_ = -1;
};

}  // namespace quillane
