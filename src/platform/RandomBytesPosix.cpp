/*
 * getrandom may give fewer bytes than asked, so it is called until all are filled, and again after
 * a signal interrupts it.
 */
#include <sys/random.h>

#include <cerrno>

#include "platform/RandomBytes.h"

namespace quillane::platform {

bool FillRandom(unsigned char* out, std::size_t size) {
  while (size > 0) {
    const ssize_t got = getrandom(out, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace quillane::platform
