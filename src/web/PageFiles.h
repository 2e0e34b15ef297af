#pragma once

// The web page's files, built into the program from src/web/page (UTF-8).

#include <string_view>

namespace quillane {

std::string_view IndexHtml();
std::string_view AppJs();
std::string_view AppCss();
std::string_view LoginHtml();

}  // namespace quillane
