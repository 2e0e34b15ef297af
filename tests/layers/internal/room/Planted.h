#pragma once

// A room-layer header that reaches into the request engines' own headers: the layer check must
// refuse it, although the http layer lies below.
#include "http/InetFetch.h"
#include "http/detail/HttpTransfer.h"
