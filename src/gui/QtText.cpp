/*
 * Converts between code page 936 texts and QString by way of UTF-16, in both directions.
 */
#include "gui/QtText.h"

#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane {

QString ToQString(const Text& text) {
  return QString::fromStdU16String(GbkToWide(text));
}

Text ToText(const QString& text) {
  return WideToCodePage(text.toStdU16String(), kCodePage936);
}

// The UTF-8 literal is first made a code page 936 text, then a QString.
QString Chinese(std::string_view utf8) {
  return ToQString(Cp936(utf8));
}

}  // namespace quillane
