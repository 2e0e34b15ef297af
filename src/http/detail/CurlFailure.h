#pragma once

// Why a request that libcurl ran ended without a response. Internal to the request engine
// (includes libcurl).

#include <curl/curl.h>

#include "http/FetchFailure.h"
#include "http/TransferLimits.h"
#include "http/detail/HopReceiver.h"

namespace quillane {

// The failure of a perform that returned `code`, in the program's words: what happened, and the
// limit where one ended it, with libcurl's own words in parentheses where they add the detail
// (which host, which certificate). The engine's own checks come first: the body limit surfaces
// as two different codes, the header limit as the receiver's or as libcurl's own, and the idle
// limit as an abort by the progress check.
FetchFailure PerformFailure(CURLcode code, const HopReceiver& receiver,
                            const TransferLimits& limits);

// A time span for a person: "30 s", "1.5 s", "250 ms".
std::string DurationText(std::chrono::milliseconds span);

}  // namespace quillane
