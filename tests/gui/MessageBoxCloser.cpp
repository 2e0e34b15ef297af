/*
 * Records each QMessageBox as it is shown, then closes it with its OK button. The filter is on the
 * whole application, so it sees every box's Show event, copies the box's look into seen_ and lets
 * the event through. The click is queued, so it runs later from the loop the box's exec() runs.
 */
#include "MessageBoxCloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>

namespace quillane::test {

MessageBoxCloser::MessageBoxCloser() {
  qApp->installEventFilter(this);
}

MessageBoxCloser::~MessageBoxCloser() {
  qApp->removeEventFilter(this);
}

bool MessageBoxCloser::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QMessageBox*>(watched);
  if (box == nullptr || event->type() != QEvent::Show) return false;
  SeenMessageBox seen;
  seen.caption = box->windowTitle();
  seen.text = box->text();
  seen.icon = box->icon();
  seen.textFormat = box->textFormat();
  seen.buttons = box->standardButtons();
  seen.applicationModal = box->windowModality() == Qt::ApplicationModal;
  seen.hasOwner = box->parentWidget() != nullptr;
  seen_.push_back(seen);
  // The QPointer is null if the box is gone before the queued call runs; a box without an OK
  // button stays open.
  QPointer<QMessageBox> target(box);
  QMetaObject::invokeMethod(
      box,
      [target] {
        if (target && target->button(QMessageBox::Ok)) target->button(QMessageBox::Ok)->click();
      },
      Qt::QueuedConnection);
  return false;
}

}  // namespace quillane::test
