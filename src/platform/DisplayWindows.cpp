/*
 * Tells callers that on Windows the display never comes from the environment.
 */
#include "platform/Display.h"

namespace quillane::platform {

bool DisplayComesFromEnvironment() {
  return false;
}

}  // namespace quillane::platform
