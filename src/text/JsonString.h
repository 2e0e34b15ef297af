#pragma once

// JSON string literals for what the program writes as JSON: the console's --json and the web
// page's API.

#include <string>
#include <string_view>

namespace quillane {

// A JSON string literal (quotes included) for UTF-8 text: quote, backslash and control
// characters escaped, each byte that is not part of well-formed UTF-8 written as \ufffd (the
// replacement character), everything else as it is.
std::string JsonString(std::string_view utf8);

}  // namespace quillane
