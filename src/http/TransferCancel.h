#pragma once

// A way for one thread to abandon the transfers that another thread runs: the window's thread
// cancels the worker's lookup, a closing window ends it at once. The transfer running when
// Cancel() is called ends within moments (its wait is woken, not timed out), and every later
// transfer under the same source ends before it sends anything.

#include <memory>

namespace quillane {

class CancelSource {
 public:
  CancelSource();
  ~CancelSource();
  CancelSource(const CancelSource&) = delete;
  CancelSource& operator=(const CancelSource&) = delete;

  // Any thread, any number of times.
  void Cancel();
  bool Cancelled() const;

  struct Shared;  // the engine's side: the flag and the waits to wake

 private:
  friend class CancelScope;
  std::shared_ptr<Shared> shared_;
};

// While a scope lives, the transfers of the thread that made it answer to its source. A scope
// made inside another one takes over until it ends, then the outer one answers again; the source
// must outlive the scope.
class CancelScope {
 public:
  explicit CancelScope(CancelSource& source);
  ~CancelScope();
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;

 private:
  std::shared_ptr<CancelSource::Shared> outer_;
};

}  // namespace quillane
