#pragma once

// The status code of a response's status line. Internal to the request engines.

#include <string_view>

namespace quillane {

// The three digits after the first blank of a status line ("HTTP/1.1 302 Found" gives 302); 0
// for a line that is no status line or holds no such code.
int StatusCodeOf(std::string_view statusLine);

}  // namespace quillane
