#pragma once

// An engine-internal header of the http layer that includes another one: allowed.
#include "http/detail/Hop.h"
