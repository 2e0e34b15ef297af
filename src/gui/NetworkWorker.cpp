/*
 * Runs one piece of network work at a time on its own thread and hands the result back on the
 * worker's own thread. Each Start gets a new generation number and a fresh stop source. The thread
 * runs the work inside a StopScope, then queues Finish. Finish ignores a result whose generation
 * is stale or that arrives after Stop, joins the thread and calls `done`. Cancel only sets the
 * stop source, while Stop also joins the thread and drops the callback.
 */
#include "gui/NetworkWorker.h"

#include <QMetaObject>

namespace quillane {

NetworkWorker::~NetworkWorker() {
  Stop();
}

bool NetworkWorker::Start(ConnectionSettings settings, NetworkWork work, Done done) {
  if (running_) return false;
  if (thread_.joinable()) thread_.join();  // the last work's thread, done but not yet joined
  running_ = true;
  done_ = std::move(done);
  cancel_ = std::make_unique<StopSource>();
  const unsigned generation = ++generation_;
  thread_ = std::thread([this, generation, source = cancel_.get(), settings = std::move(settings),
                         work = std::move(work)] {
    WorkResult result;
    {
      const StopScope scope(*source);
      result = RunWork(settings, work);
    }
    const bool cancelled = source->Stopped();
    // Queued to the owner's thread; dropped if the worker is gone by then (Stop joined first).
    QMetaObject::invokeMethod(
        this,
        [this, generation, result = std::move(result), cancelled]() mutable {
          Finish(generation, std::move(result), cancelled);
        },
        Qt::QueuedConnection);
  });
  return true;
}

void NetworkWorker::Cancel() {
  if (running_ && cancel_) cancel_->Stop();
}

void NetworkWorker::Stop() {
  if (cancel_) cancel_->Stop();
  if (thread_.joinable()) thread_.join();
  running_ = false;
  done_ = nullptr;
}

void NetworkWorker::Finish(unsigned generation, WorkResult result, bool cancelled) {
  if (!running_ || generation != generation_) return;  // stopped meanwhile
  if (thread_.joinable()) thread_.join();
  running_ = false;
  // The callback is moved out before it is called, so a `done` that calls Start can set `done_`
  // again without destroying the function that is running.
  Done done = std::move(done_);
  done_ = nullptr;
  if (done) done(std::move(result), cancelled);
}

}  // namespace quillane
