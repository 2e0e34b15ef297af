/*
 * Passes the press to QLabel first, then emits leftButtonPressed only for the left button.
 */
#include "gui/PressLabel.h"

#include <QMouseEvent>

namespace quillane {

PressLabel::PressLabel(QWidget* parent) : QLabel(parent) {}

void PressLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) emit leftButtonPressed();
}

}  // namespace quillane
