#pragma once

// The engine's view of a request object. Internal to the request engine (includes libcurl).

#include <curl/curl.h>

#include "http/ComClient.h"

namespace quillane {

struct ComClientAccess {
  // The share that holds the client's cookies and connections; null for an invalid client.
  static CURLSH* Share(const ComClient& client) {
    return static_cast<CURLSH*>(client.share_.get());
  }
};

}  // namespace quillane
