#pragma once

// Who the window program is to the desktop. The desktop file name is what Wayland compositors
// and task bars match the window against to find its entry and icon; the icon itself comes from
// the program's embedded resources, so the window has it also where no icon theme holds it (a
// program started from the build tree).

#include <QIcon>

namespace quillane {

inline constexpr const char* kDesktopFileName = "org.quillane.Quillane";

// The icon in every size the program carries; empty when its resources are not linked in.
QIcon ProgramIcon();

// Sets the application's version, desktop file name and window icon. Needs the
// QGuiApplication.
void SetProgramIdentity(const char* version);

}  // namespace quillane
