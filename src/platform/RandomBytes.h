#pragma once

// Bytes from the system's cryptographic random source, for secrets: the web page's password
// and its sessions.

#include <cstddef>

namespace quillane::platform {

// Fills `size` bytes at `out`; false when the system could not give them (nothing may then be
// made of `out`).
bool FillRandom(unsigned char* out, std::size_t size);

}  // namespace quillane::platform
