#pragma once

// Numbers read as the C locale reads them, without the C library's locale functions: strtod
// follows the process's locale (the window's toolkit sets it from the environment, so a
// decimal comma appears), strtod_l has no portable form, and Windows' C runtime reads no
// hexadecimal floating point at all.

#include <charconv>
#include <string_view>

namespace quillane::platform {

// The value of a floating-point literal in from_chars' form for `format` (general: decimal
// with an optional fraction and exponent; hex: hexadecimal digits without "0x", an optional
// fraction and "p" exponent), with an optional leading "-". Past the range of a double it gives
// strtod's results: infinity above it, zero below it, with the sign. 0 for text that is no
// number; what follows a number is ignored.
double ReadDouble(std::string_view literal, std::chars_format format);

}  // namespace quillane::platform
