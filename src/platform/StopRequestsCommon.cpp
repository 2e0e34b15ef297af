#include <thread>

#include "platform/StopRequests.h"

namespace quillane::platform {

void WhenStopRequested(std::function<void()> callback) {
  CatchStopRequests();
  // The thread lives as long as the program may be stopped: it is never joined, and the process
  // ends with it waiting.
  std::thread([callback = std::move(callback)] {
    while (!WaitForStopRequest(std::chrono::hours(24))) {
    }
    callback();
  }).detach();
}

}  // namespace quillane::platform
