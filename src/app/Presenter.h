#pragma once

// Applies a lookup's result to the window and the program's state. Runs on the window's thread.
// What each result changes is what the user relies on: a replaying or offline room shows its
// message and keeps the addresses of the last lookup, so that they can still be copied; a
// category load replaces the list and the combo box together, so that every position of the box
// names the category behind it; a live page sets its counters before its rows, and a new pick
// names its category only once its rooms are there.

#include "app/NetworkWork.h"
#include "app/ProgramState.h"
#include "app/WindowOperations.h"

namespace quillane {

void PresentResult(ProgramState& state, WindowOperations& window, const WorkResult& result);

}  // namespace quillane
