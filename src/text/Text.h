#pragma once

#include <string>

namespace quillane {

// A text: bytes of code page 936 without a zero byte. A byte of 0x81 to 0xFE starts a
// double-byte character; the byte after it is its trail byte, whatever its value. Every other
// byte, 0x80 (the euro sign) and 0xFF included, is a character of its own.
// Positions count bytes from 1; a search that finds nothing gives -1.
using Text = std::string;

// Bytes: any content, zero bytes included, with their own length (HTTP bodies).
using Bytes = std::string;

namespace text {

// Whether `byte` starts a double-byte character. Every search, fold and walk over a text asks
// this one question so that they all agree on where characters begin.
constexpr bool IsLeadByte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

}  // namespace text
}  // namespace quillane
