#pragma once

// A text-layer header that reaches up into the app layer: the layer check must refuse it.
#include "app/ProgramState.h"
