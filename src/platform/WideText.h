#pragma once

// Windows only: UTF-8 to and from the UTF-16 that the system's wide calls take, and the text of
// a system error code.

#include <windows.h>

#include <string>
#include <string_view>

namespace quillane::platform {

// Invalid UTF-8 becomes U+FFFD; so does a lone surrogate the other way.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The system's own description of a GetLastError() code, as UTF-8 without a trailing line end.
std::string SystemErrorText(DWORD code);

}  // namespace quillane::platform
