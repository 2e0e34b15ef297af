#include "service/EventHub.h"

#include <algorithm>

namespace quillane {

int EventHub::Add(Executor executor, Handler handler) {
  const std::lock_guard lock(mutex_);
  subscribers_.push_back({++lastNumber_, std::move(executor), std::move(handler)});
  return lastNumber_;
}

void EventHub::Remove(int subscriber) {
  const std::lock_guard lock(mutex_);
  subscribers_.erase(std::remove_if(subscribers_.begin(), subscribers_.end(),
                                    [&](const Subscriber& s) { return s.number == subscriber; }),
                     subscribers_.end());
}

// Posted under the lock, so that two threads' events keep one order for every subscriber and no
// event is posted to one that has gone.
void EventHub::Emit(const JobEvent& event) {
  const std::lock_guard lock(mutex_);
  for (const Subscriber& subscriber : subscribers_) {
    subscriber.executor([hub = shared_from_this(), handler = subscriber.handler, event] {
      if (hub->Delivers(event)) handler(event);
    });
  }
}

void EventHub::Silence(JobId job) {
  const std::lock_guard lock(silencedMutex_);
  silenced_.insert(job);
}

bool EventHub::Delivers(const JobEvent& event) const {
  const std::lock_guard lock(silencedMutex_);
  return silenced_.count(event.job) == 0 || IsLastWord(event);
}

}  // namespace quillane
