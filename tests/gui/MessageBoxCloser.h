#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <vector>

namespace quillane::test {

// What a message box looked like when it was shown.
struct SeenMessageBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat textFormat = Qt::AutoText;
  QMessageBox::StandardButtons buttons;
  bool applicationModal = false;
  bool hasOwner = true;
};

// While it lives, every message box the program shows is noted and then closed with its OK
// button from the event loop that the box's exec() runs, as a user would close it.
class MessageBoxCloser : public QObject {
 public:
  MessageBoxCloser();
  ~MessageBoxCloser() override;

  const std::vector<SeenMessageBox>& Seen() const { return seen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<SeenMessageBox> seen_;
};

}  // namespace quillane::test
