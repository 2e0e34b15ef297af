#include "http/ComClient.h"

#include <curl/curl.h>

#include <utility>

#include "http/CurlGlobal.h"

namespace quillane {

// The jar is a share of its own rather than the handle's built-in one: the engine frees libcurl's
// list of cookie files before it resets the handle, which would throw a built-in jar away.
ComClient::ComClient() {
  EnsureCurlGlobalInit();
  CURLSH* share = curl_share_init();
  if (share != nullptr &&
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK) {
    curl_share_cleanup(share);
    share = nullptr;
  }
  cookies_ = share;
  handle_ = curl_easy_init();
}

ComClient::~ComClient() {
  Release();
}

ComClient::ComClient(ComClient&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      cookies_(std::exchange(other.cookies_, nullptr)) {}

ComClient& ComClient::operator=(ComClient&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, nullptr);
    cookies_ = std::exchange(other.cookies_, nullptr);
  }
  return *this;
}

// The handle first: a share that a handle still uses cannot be cleaned up.
void ComClient::Release() {
  if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
  if (cookies_ != nullptr) curl_share_cleanup(static_cast<CURLSH*>(cookies_));
  handle_ = nullptr;
  cookies_ = nullptr;
}

}  // namespace quillane
