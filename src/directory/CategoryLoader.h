#pragma once

#include <string_view>

#include "app/ProgramState.h"
#include "app/WindowOperations.h"
#include "text/Text.h"

namespace quillane {

// The expression that reads one category entry of the category page.
std::string_view CategoryPattern();

// Loads the site's categories into the two lists and the combo box (button 按钮2).
void LoadCategories(ProgramState& state, WindowOperations& window);

// The load's steps after the download: `page` is the category page as downloaded (UTF-8).
void LoadCategoriesFromPage(ProgramState& state, WindowOperations& window, const Text& page);

}  // namespace quillane
