#pragma once
// Planted: the service reaching up into the window's model.
#include "app/ProgramState.h"
