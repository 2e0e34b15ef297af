#pragma once

#include <string>
#include <string_view>

namespace quillane::demo {

// UTF-8 text as the body of a JSON string the way the site's scripts write it: every character
// outside ASCII as \uXXXX (a surrogate pair above U+FFFF), '"', '\\' and '/' escaped.
std::string JsEscape(std::string_view utf8);

}  // namespace quillane::demo
