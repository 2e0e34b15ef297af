#pragma once

// Where the site is and how every exchange with it runs: one value that each front end makes
// from its options and hands down to the lookups, the recorder and the request engines. Nothing
// of it is kept by the engines between calls, so threads that run exchanges with different
// settings at the same time do not meet.

#include <string>

#include "http/TransferLimits.h"
#include "text/Text.h"

namespace quillane {

struct ConnectionSettings {
  Text origin;         // the site's HTTPS origin without a trailing slash (code page 936)
  std::string caFile;  // PEM file of the authorities trusted for TLS; empty: the system's
  TransferLimits limits;
};

}  // namespace quillane
