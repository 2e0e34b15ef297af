#pragma once

// The one crossing between the program's texts (code page 936) and Qt's UTF-16 strings.

#include <QString>

#include "text/Text.h"

namespace quillane {

QString ToQString(const Text& text);
// Characters that code page 936 cannot hold become "?".
Text ToText(const QString& text);

}  // namespace quillane
