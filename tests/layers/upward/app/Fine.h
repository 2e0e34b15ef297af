#pragma once

// An app-layer header that includes downwards only.
#include "platform/Console.h"
#include "text/Text.h"
