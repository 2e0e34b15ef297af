#pragma once

// An app-layer header that includes downwards only.
#include "text/Text.h"
#include "platform/Console.h"
