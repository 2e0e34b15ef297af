/*
 * A cancel source shares one Shared record with its scopes and watches. A CancelScope puts the
 * record in a thread-local slot, a CancelWatch made by a transfer on that thread lists its libcurl
 * multi handle in it for the watch's life, and Cancel() sets the flag and wakes every listed
 * handle.
 */
#include "http/TransferCancel.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "http/detail/CancelWatch.h"

namespace quillane {

struct CancelSource::Shared {
  std::atomic<bool> cancelled{false};
  std::mutex mutex;  // guards `waits`: a handle is woken only while it is watched
  std::vector<CURLM*> waits;
};

namespace {

thread_local std::shared_ptr<CancelSource::Shared> currentScope;

}  // namespace

CancelSource::CancelSource() : shared_(std::make_shared<Shared>()) {}

CancelSource::~CancelSource() = default;

void CancelSource::Cancel() {
  // The flag is set before the lock is taken, so a watch registered after the wakeups still sees
  // it through Cancelled().
  shared_->cancelled = true;
  const std::lock_guard lock(shared_->mutex);
  for (CURLM* multi : shared_->waits)
    curl_multi_wakeup(multi);
}

bool CancelSource::Cancelled() const {
  return shared_->cancelled;
}

CancelScope::CancelScope(CancelSource& source) {
  currentScope = source.shared_;
}

CancelScope::~CancelScope() {
  currentScope.reset();
}

CancelWatch::CancelWatch(CURLM* multi) : shared_(currentScope), multi_(multi) {
  if (!shared_) return;
  const std::lock_guard lock(shared_->mutex);
  shared_->waits.push_back(multi_);
}

CancelWatch::~CancelWatch() {
  if (!shared_) return;
  const std::lock_guard lock(shared_->mutex);
  auto& waits = shared_->waits;
  waits.erase(std::remove(waits.begin(), waits.end(), multi_), waits.end());
}

bool CancelWatch::Cancelled() const {
  return shared_ && shared_->cancelled;
}

bool CurrentTransferCancelled() {
  return currentScope && currentScope->cancelled;
}

}  // namespace quillane
