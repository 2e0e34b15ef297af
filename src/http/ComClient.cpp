#include "http/ComClient.h"

#include <curl/curl.h>

#include <utility>

#include "http/CurlGlobal.h"

namespace quillane {

ComClient::ComClient() {
  EnsureCurlGlobalInit();
  handle_ = curl_easy_init();
}

ComClient::~ComClient() {
  if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

ComClient::ComClient(ComClient&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

ComClient& ComClient::operator=(ComClient&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

}  // namespace quillane
