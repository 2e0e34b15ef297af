#pragma once

// The one way to stop what runs on another thread, and to be woken at once when it is stopped:
// the transfers that thread runs (their waits are woken, not timed out), and its sleeps and
// waits. The window's thread stops the worker's lookup, a stop request ends a recording, a
// watch's sleep between two looks ends the moment its room is stopped. Every later transfer
// under the same source ends before it sends anything, and every later sleep returns at once.

#include <chrono>
#include <memory>

namespace quillane {

class StopSource {
 public:
  StopSource();
  ~StopSource();
  StopSource(const StopSource&) = delete;
  StopSource& operator=(const StopSource&) = delete;

  // From any thread (not a signal handler), any number of times.
  void Stop();
  bool Stopped() const;

  // Sleeps for `wait` unless the source is stopped first, or is already; true when the whole
  // wait passed.
  bool SleepFor(std::chrono::milliseconds wait) const;
  // Waits until the source is stopped.
  void WaitUntilStopped() const;

  struct Shared;  // the flag, and the waits to wake

 private:
  friend class StopScope;
  std::shared_ptr<Shared> shared_;
};

// While a scope lives, the transfers of the thread that made it answer to its source. A scope
// made inside another one takes over until it ends, then the outer one answers again; the source
// must outlive the scope.
class StopScope {
 public:
  explicit StopScope(const StopSource& source);
  ~StopScope();
  StopScope(const StopScope&) = delete;
  StopScope& operator=(const StopScope&) = delete;

 private:
  std::shared_ptr<StopSource::Shared> outer_;
};

}  // namespace quillane
