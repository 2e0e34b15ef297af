/*
 * Tells callers that on POSIX systems the environment names the display.
 */
#include "platform/Display.h"

namespace quillane::platform {

bool DisplayComesFromEnvironment() {
  return true;
}

}  // namespace quillane::platform
