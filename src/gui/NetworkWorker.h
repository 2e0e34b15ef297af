#pragma once

// Runs one piece of network work at a time off the window's thread. The work touches no window;
// its result comes back to the thread that owns the worker, through that thread's event loop.
// Cancel() abandons the running transfer at once; the worker's destructor cancels and joins, so
// that no thread outlives it.

#include <QObject>
#include <functional>
#include <memory>
#include <thread>

#include "app/NetworkWork.h"
#include "http/StopSource.h"

namespace quillane {

class NetworkWorker : public QObject {
 public:
  // Called on the owner's thread with the result, and whether the work was cancelled (its
  // result is then whatever the abandoned transfer left, not to be shown).
  using Done = std::function<void(WorkResult result, bool cancelled)>;

  NetworkWorker() = default;
  ~NetworkWorker() override;
  NetworkWorker(const NetworkWorker&) = delete;
  NetworkWorker& operator=(const NetworkWorker&) = delete;

  // Starts the work unless some already runs; false when it does.
  bool Start(ConnectionSettings settings, NetworkWork work, Done done);
  bool Running() const { return running_; }

  // Abandons the running work; its Done still comes, with cancelled set.
  void Cancel();

  // Cancels the running work and waits until its thread has ended; its Done never comes.
  void Stop();

 private:
  void Finish(unsigned generation, WorkResult result, bool cancelled);

  std::thread thread_;
  std::unique_ptr<StopSource> cancel_;
  Done done_;
  bool running_ = false;
  unsigned generation_ = 0;  // which Start a queued result belongs to
};

}  // namespace quillane
