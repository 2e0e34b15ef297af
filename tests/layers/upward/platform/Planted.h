#pragma once

// A platform header that reaches into the text layer: platform includes nothing but itself.
#include "text/Text.h"
