#pragma once

// Hands the service's events to its subscribers: each event to each subscriber's executor, in
// the order the events were emitted. This is the one place where what a stopped job still had
// queued is dropped: once a front end has told a job to stop, only the job's last words reach
// it (see IsLastWord), so a report made just before the stop never undoes what the stop showed.

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "service/Executor.h"
#include "service/JobEvents.h"

namespace quillane {

class EventHub : public std::enable_shared_from_this<EventHub> {
 public:
  using Handler = std::function<void(const JobEvent&)>;

  // Returns the subscriber's number, for Remove.
  int Add(Executor executor, Handler handler);
  // After it returns no more events are posted to the subscriber.
  void Remove(int subscriber);

  // From any thread.
  void Emit(const JobEvent& event);
  // From the subscribers' thread, as the job is told to stop.
  void Silence(JobId job);

 private:
  struct Subscriber {
    int number = 0;
    Executor executor;
    Handler handler;
  };

  bool Delivers(const JobEvent& event) const;

  std::mutex mutex_;  // the subscribers, and the order of posting
  std::vector<Subscriber> subscribers_;
  mutable std::mutex silencedMutex_;  // apart: an executor may run a call at once
  std::set<JobId> silenced_;
  int lastNumber_ = 0;
};

}  // namespace quillane
