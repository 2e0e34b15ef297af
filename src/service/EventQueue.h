#pragma once

// An executor for a thread without an event loop of its own (the console's, a test's): calls
// posted from any thread wait in a queue until that thread runs them.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "service/Executor.h"

namespace quillane {

class EventQueue {
 public:
  // Posts to this queue; the queue must outlive every call posted.
  Executor Poster();
  void Post(std::function<void()> call);

  // Runs the calls posted, in order, until `span` has passed or Wake() was called.
  void RunFor(std::chrono::milliseconds span);
  // Runs the calls already posted.
  void RunPending();
  // Ends the RunFor that runs now, or the next one.
  void Wake();

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> calls_;
  bool woken_ = false;
};

}  // namespace quillane
