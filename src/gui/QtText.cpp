#include "gui/QtText.h"

#include "text/CodePage.h"

namespace quillane {

QString ToQString(const Text& text) {
  return QString::fromStdU16String(GbkToWide(text));
}

Text ToText(const QString& text) {
  return WideToCodePage(text.toStdU16String(), kCodePage936);
}

}  // namespace quillane
