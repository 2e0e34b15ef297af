#pragma once

// Whether a window has a screen to open on.

namespace quillane::platform {

// True where the environment names the display a window opens on (DISPLAY for X11,
// WAYLAND_DISPLAY for Wayland) and a process may well have none; false on Windows, where every
// desktop session has its screen.
bool DisplayComesFromEnvironment();

}  // namespace quillane::platform
