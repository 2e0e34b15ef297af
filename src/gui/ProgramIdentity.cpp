#include "gui/ProgramIdentity.h"

#include <QFile>
#include <QGuiApplication>
#include <QString>

namespace quillane {

QIcon ProgramIcon() {
  QIcon icon;
  // The resource holds the icon theme's layout of the installed PNG files.
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const QString file =
        QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kDesktopFileName);
    if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
  }
  return icon;
}

void SetProgramIdentity(const char* version) {
  // No display name: the X11 platform would append it to the window's caption.
  QGuiApplication::setApplicationVersion(QString::fromUtf8(version));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
  QGuiApplication::setWindowIcon(ProgramIcon());
}

}  // namespace quillane
