#pragma once

#include <string>

namespace quillane {

// A text: bytes of code page 936 without a zero byte. A byte of 0x80 or more starts a
// double-byte character; the byte after it is its trail byte, whatever its value.
// Positions count bytes from 1; a search that finds nothing gives -1.
using Text = std::string;

// Bytes: any content, zero bytes included, with their own length (HTTP bodies).
using Bytes = std::string;

}  // namespace quillane
