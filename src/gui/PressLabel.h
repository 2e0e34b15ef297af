#pragma once

#include <QLabel>

namespace quillane {

// A plain-text label that reports the left mouse button going down on it: the paging labels act
// on the press, not on the release, and moving off before releasing cancels nothing.
class PressLabel : public QLabel {
  Q_OBJECT

 public:
  explicit PressLabel(QWidget* parent = nullptr);

 signals:
  void leftButtonPressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace quillane
