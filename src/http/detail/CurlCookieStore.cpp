#include "http/detail/CurlCookieStore.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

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
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) == CURLSHE_OK &&
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK &&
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

// Every share made stays reachable to the end (see ~CookieShare); the last one is in use.
std::atomic<CookieShare*>& Current() {
  static std::atomic<CookieShare*> current{new CookieShare()};
  return current;
}

CookieShare& Store() {
  return *Current().load();
}

}  // namespace

CURLcode AttachProcessCookieStore(CURL* handle) {
  if (Store().Get() == nullptr) return CURLE_OUT_OF_MEMORY;
  const CURLcode code = curl_easy_setopt(handle, CURLOPT_SHARE, Store().Get());
  return code != CURLE_OK ? code : curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
}

void ResetProcessCookieStore() {
  CookieShare* old = Current().exchange(new CookieShare());
  // Cleaning the share up closes its connections; libcurl refuses while a handle is attached,
  // and then the old share is left as it is, reachable, to the end.
  if (old->Get() == nullptr || curl_share_cleanup(old->Get()) == CURLSHE_OK) {
    delete old;
    return;
  }
  static std::mutex retiredMutex;
  static auto* retired = new std::vector<CookieShare*>();  // never destroyed, see ~CookieShare
  const std::lock_guard lock(retiredMutex);
  retired->push_back(old);
}

}  // namespace quillane
