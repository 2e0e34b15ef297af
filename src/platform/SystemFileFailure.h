#pragma once

// The bodies' own: a FileFailure from the error code the system gave (errno on POSIX systems,
// GetLastError() on Windows).

#include "platform/FileResult.h"

namespace quillane::platform {

FileFailure SystemFileFailure(unsigned long error);
// From the code the last failed call left.
FileFailure LastFileFailure();

}  // namespace quillane::platform
