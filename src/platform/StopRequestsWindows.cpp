#include <windows.h>

#include <mutex>

#include "platform/StopRequests.h"

namespace quillane::platform {
namespace {

std::atomic<bool> requested{false};
HANDLE requestedEvent = nullptr;  // set with the flag, for WaitForStopRequest

// Runs on a thread of its own that the system starts for each console event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      requested.store(true);
      if (requestedEvent != nullptr) SetEvent(requestedEvent);
      break;
    case CTRL_LOGOFF_EVENT:
      // Only a program outside every user's session (a service) sees some user log off; a
      // watch that runs there goes on.
      return TRUE;
    default:
      return FALSE;
  }
  // The system ends the process as soon as this returns from a close or shut-down event (and at
  // the latest after its own few seconds): wait here until the program has finished its files
  // and ended by itself, which ends this thread too.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void CatchStopRequests() {
  static std::once_flag once;
  std::call_once(once, [] {
    requestedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
  });
}

const std::atomic<bool>& StopRequested() {
  return requested;
}

bool WaitForStopRequest(std::chrono::milliseconds timeout) {
  if (requested.load()) return true;
  if (requestedEvent == nullptr) {
    Sleep(static_cast<DWORD>(timeout.count()));
    return requested.load();
  }
  WaitForSingleObject(requestedEvent, static_cast<DWORD>(timeout.count()));
  return requested.load();
}

}  // namespace quillane::platform
