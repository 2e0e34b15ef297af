#include "http/detail/CurlCookieStore.h"

#include <array>
#include <mutex>

#include "http/detail/CurlGlobal.h"

namespace quillane {
namespace {

// The share and the locks libcurl asks for: callers on several threads may use the store.
class CookieShare {
 public:
  CookieShare() {
    EnsureCurlGlobalInit();
    share_ = curl_share_init();
    // A share without its locks would be used from several threads unguarded: none at all then.
    const bool ready =
        share_ != nullptr &&
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) == CURLSHE_OK &&
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieShare::Lock) == CURLSHE_OK &&
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieShare::Unlock) == CURLSHE_OK &&
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this) == CURLSHE_OK;
    if (!ready && share_ != nullptr) {
      curl_share_cleanup(share_);
      share_ = nullptr;
    }
  }
  CookieShare(const CookieShare&) = delete;
  CookieShare& operator=(const CookieShare&) = delete;
  // Left to the process's end on purpose: handles of other static objects may still use it.
  ~CookieShare() = default;

  CURLSH* Get() const { return share_; }

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CookieShare*>(self)->mutexes_[Slot(data)].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CookieShare*>(self)->mutexes_[Slot(data)].unlock();
  }
  static std::size_t Slot(curl_lock_data data) {
    const auto index = static_cast<std::size_t>(data);
    return index < kSlots ? index : 0;
  }

  static constexpr std::size_t kSlots = CURL_LOCK_DATA_LAST;
  CURLSH* share_ = nullptr;
  std::array<std::mutex, kSlots> mutexes_;
};

CookieShare& Store() {
  static CookieShare* store = new CookieShare();  // never destroyed, see ~CookieShare
  return *store;
}

}  // namespace

CURLcode AttachProcessCookieStore(CURL* handle) {
  if (Store().Get() == nullptr) return CURLE_OUT_OF_MEMORY;
  const CURLcode code = curl_easy_setopt(handle, CURLOPT_SHARE, Store().Get());
  return code != CURLE_OK ? code : curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
}

void ClearProcessCookieStore() {
  CURL* handle = curl_easy_init();
  if (handle == nullptr || Store().Get() == nullptr) return;
  curl_easy_setopt(handle, CURLOPT_SHARE, Store().Get());
  curl_easy_setopt(handle, CURLOPT_COOKIELIST, "ALL");
  curl_easy_cleanup(handle);
}

}  // namespace quillane
