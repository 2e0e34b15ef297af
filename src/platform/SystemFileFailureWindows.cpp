/*
 * Turns a Windows error code into one of the program's file problem kinds, paired with the
 * system's own text for that code; LastFileFailure applies it to the thread's last error.
 */
#include <windows.h>

#include "platform/SystemFileFailure.h"
#include "platform/WideText.h"

namespace quillane::platform {

FileFailure SystemFileFailure(unsigned long error) {
  FileProblem problem = FileProblem::Other;
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) problem = FileProblem::NameTaken;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    problem = FileProblem::Missing;
  }
  // A player that holds the file open without letting others rename it.
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
      error == ERROR_ACCESS_DENIED) {
    // Access denied is grouped with sharing and lock violations, so it is reported as InUse.
    problem = FileProblem::InUse;
  }
  return {problem, SystemErrorText(static_cast<DWORD>(error))};
}

FileFailure LastFileFailure() {
  return SystemFileFailure(GetLastError());
}

}  // namespace quillane::platform
