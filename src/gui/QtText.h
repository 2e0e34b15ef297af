#pragma once

// The one crossing between the program's texts (code page 936) and Qt's UTF-16 strings.

#include <QString>
#include <string_view>

#include "text/Text.h"

namespace quillane {

QString ToQString(const Text& text);
// Characters that code page 936 cannot hold become "?".
Text ToText(const QString& text);
// One of the program's Chinese literals (UTF-8 in the source), for Qt.
QString Chinese(std::string_view utf8);

}  // namespace quillane
