/*
 * Runs the service's blocking wait on a helper thread while this thread keeps running the queue,
 * so conversion events are shown as they come; a final RunPending drains what was posted last.
 */
#include "cli/ConversionWait.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace quillane {

void WaitForConversions(RecordingService& service, EventQueue& queue) {
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    service.WaitForConversions();
    done = true;
    queue.Wake();
  });
  while (!done)
    queue.RunFor(std::chrono::milliseconds(250));
  waiter.join();
  queue.RunPending();
}

}  // namespace quillane
