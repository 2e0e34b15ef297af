#pragma once

#include "app/ProgramState.h"
#include "app/WindowOperations.h"

namespace quillane {

// Loads the site's categories into the two lists and the combo box (button 按钮2).
void LoadCategories(ProgramState& state, WindowOperations& window);

}  // namespace quillane
