#pragma once

// The libcurl options of one hop, set by concern: what is asked for, the proxy, TLS, the limits,
// the cookies and the receivers. Every option is checked: a hop that libcurl would run with a
// setting missing does not run at all. Internal to the request engine (includes libcurl).

#include <curl/curl.h>

#include <optional>
#include <string>

#include "http/detail/Hop.h"
#include "http/detail/HopReceiver.h"
#include "http/detail/HttpTransfer.h"

namespace quillane {

// What every hop of one exchange shares, decided once before the first.
struct ExchangeSettings {
  const TransferLimits& limits;
  const std::string& caFile;  // empty: the system's trust store
  const Text& agent;          // without line breaks
};

// One hop as it goes out.
struct HopRequest {
  const Hop& hop;
  bool crossOrigin;     // another origin than the first hop's: no Cookie or Authorization line
  curl_slist* headers;  // the header lines built for it
};

// Sets every option of the hop on a new or freshly reset handle. Returns why libcurl refused an
// option (its name and libcurl's words), nullopt when every option was taken.
std::optional<std::string> ConfigureHop(CURL* handle, const TransferPlan& plan,
                                        const HopRequest& request, const ExchangeSettings& settings,
                                        HopReceiver& receiver);

}  // namespace quillane
