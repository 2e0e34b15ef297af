#include "http/ComClient.h"

#include <curl/curl.h>

#include "http/detail/CurlGlobal.h"

namespace quillane {

// The connections live in the share rather than in a handle: the engine makes a handle per
// request, and a share outlives them all.
ComClient::ComClient() {
  EnsureCurlGlobalInit();
  CURLSH* share = curl_share_init();
  if (share == nullptr) return;
  if (curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK ||
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK) {
    curl_share_cleanup(share);
    return;
  }
  share_.reset(share);
}

ComClient::~ComClient() = default;
ComClient::ComClient(ComClient&& other) noexcept = default;
ComClient& ComClient::operator=(ComClient&& other) noexcept = default;

void ComClient::ShareDeleter::operator()(void* share) const {
  curl_share_cleanup(static_cast<CURLSH*>(share));
}

}  // namespace quillane
