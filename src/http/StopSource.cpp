/*
 * A source, its scopes and its watches share one Shared record. A StopScope puts that record in a
 * thread-local slot. A StopWatch made by a transfer on that thread copies it and lists its libcurl
 * multi handle until the watch ends, so Stop() wakes that wait as well as every sleeper on the
 * condition variable.
 */
#include "http/StopSource.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "http/detail/StopWatch.h"

namespace quillane {

struct StopSource::Shared {
  std::atomic<bool> stopped{false};
  std::mutex mutex;  // guards `waits`, and pairs with `woken`
  std::condition_variable woken;
  std::vector<CURLM*> waits;  // the transfers' waits, woken while they are watched
};

namespace {

thread_local std::shared_ptr<StopSource::Shared> currentScope;

}  // namespace

StopSource::StopSource() : shared_(std::make_shared<Shared>()) {}

StopSource::~StopSource() = default;

void StopSource::Stop() {
  // The flag is set under the mutex so that a sleeper that has checked it and is about to wait
  // cannot miss the notification.
  const std::lock_guard lock(shared_->mutex);
  shared_->stopped = true;
  for (CURLM* multi : shared_->waits)
    curl_multi_wakeup(multi);
  shared_->woken.notify_all();
}

bool StopSource::Stopped() const {
  return shared_->stopped;
}

bool StopSource::SleepFor(std::chrono::milliseconds wait) const {
  std::unique_lock lock(shared_->mutex);
  // wait_for checks the flag before waiting, so an already stopped source returns false at once.
  // It returns true only after the whole wait passed with no stop.
  return !shared_->woken.wait_for(lock, wait, [this] { return shared_->stopped.load(); });
}

void StopSource::WaitUntilStopped() const {
  std::unique_lock lock(shared_->mutex);
  shared_->woken.wait(lock, [this] { return shared_->stopped.load(); });
}

StopScope::StopScope(const StopSource& source) : outer_(std::move(currentScope)) {
  currentScope = source.shared_;
}

StopScope::~StopScope() {
  currentScope = std::move(outer_);
}

StopWatch::StopWatch(CURLM* multi) : shared_(currentScope), multi_(multi) {
  if (!shared_) return;
  const std::lock_guard lock(shared_->mutex);
  shared_->waits.push_back(multi_);
}

StopWatch::~StopWatch() {
  if (!shared_) return;
  const std::lock_guard lock(shared_->mutex);
  auto& waits = shared_->waits;
  waits.erase(std::remove(waits.begin(), waits.end(), multi_), waits.end());
}

bool StopWatch::Stopped() const {
  return shared_ && shared_->stopped;
}

bool CurrentTransferStopped() {
  return currentScope && currentScope->stopped;
}

}  // namespace quillane
