#pragma once

// Applies a lookup's result to the window and the program's state, with the effects, and in the
// order, the window has always shown them. Runs on the window's thread.

#include "app/NetworkWork.h"
#include "app/ProgramState.h"
#include "app/WindowOperations.h"

namespace quillane {

void PresentResult(ProgramState& state, WindowOperations& window, const WorkResult& result);

}  // namespace quillane
