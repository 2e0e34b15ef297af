/*
 * BCryptGenRandom takes a ULONG count, so larger requests are filled in pieces from the system's
 * preferred generator; any nonzero status counts as failure.
 */
#include <windows.h>
// bcrypt.h needs windows.h's types first.
#include <bcrypt.h>

#include <limits>

#include "platform/RandomBytes.h"

namespace quillane::platform {

bool FillRandom(unsigned char* out, std::size_t size) {
  while (size > 0) {
    const ULONG chunk = static_cast<ULONG>(
        size < std::numeric_limits<ULONG>::max() ? size : std::numeric_limits<ULONG>::max());
    if (BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
    out += chunk;
    size -= chunk;
  }
  return true;
}

}  // namespace quillane::platform
