/*
 * Calls posted from any thread wait in one queue until the owning thread runs them. Post appends
 * under the mutex and signals. RunFor takes calls in order until its deadline or a Wake, and
 * RunPending runs one batch.
 */
#include "service/EventQueue.h"

namespace quillane {

Executor EventQueue::Poster() {
  return [this](std::function<void()> call) { Post(std::move(call)); };
}

void EventQueue::Post(std::function<void()> call) {
  {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  posted_.notify_one();
}

void EventQueue::RunFor(std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  std::unique_lock lock(mutex_);
  for (;;) {
    // The wait gives false only when the span ran out with no call and no wake. A wake is consumed
    // here, so one Wake ends exactly one RunFor.
    if (!posted_.wait_until(lock, until, [this] { return woken_ || !calls_.empty(); })) return;
    if (woken_) {
      woken_ = false;
      return;
    }
    std::function<void()> call = std::move(calls_.front());
    calls_.pop_front();
    // The lock is released while the call runs, so the call may itself Post without deadlock.
    lock.unlock();
    call();
    lock.lock();
  }
}

void EventQueue::RunPending() {
  std::deque<std::function<void()>> calls;
  {
    const std::lock_guard lock(mutex_);
    // The swap takes only what was posted so far; calls posted while these run wait for the next
    // run.
    calls.swap(calls_);
  }
  for (std::function<void()>& call : calls)
    call();
}

void EventQueue::Wake() {
  {
    const std::lock_guard lock(mutex_);
    woken_ = true;
  }
  posted_.notify_one();
}

}  // namespace quillane
