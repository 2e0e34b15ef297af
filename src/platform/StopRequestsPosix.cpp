#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>

#include "platform/StopRequests.h"

namespace quillane::platform {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The handler writes a byte here to wake WaitForStopRequest (a pipe: async-signal-safe).
int wakeRead = -1;
int wakeWrite = -1;

extern "C" void OnStopSignal(int) {
  const int saved = errno;
  requested.store(true);
  if (wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(wakeWrite, &byte, 1);
  }
  errno = saved;
}

}  // namespace

void CatchStopRequests() {
  static std::once_flag once;
  std::call_once(once, [] {
    int ends[2];
    if (pipe(ends) == 0) {
      for (const int end : ends) {
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
        fcntl(end, F_SETFD, FD_CLOEXEC);
      }
      wakeRead = ends[0];
      wakeWrite = ends[1];
    }
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      // A hang-up ignored from the start is nohup's request to live on past the terminal; it
      // stays ignored. (An interrupt ignored by a script's background job is still taken: the
      // script may well send it to end the recording.)
      struct sigaction before {};
      if (signal == SIGHUP && sigaction(signal, nullptr, &before) == 0 &&
          before.sa_handler == SIG_IGN) {
        continue;
      }
      sigaction(signal, &action, nullptr);
    }
  });
}

const std::atomic<bool>& StopRequested() {
  return requested;
}

bool WaitForStopRequest(std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + timeout;
  while (!requested.load()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    if (wakeRead < 0) {
      // Not caught yet: nothing can set the flag but a later CatchStopRequests.
      poll(nullptr, 0, static_cast<int>(std::min<long long>(left.count(), 50)));
      continue;
    }
    pollfd wake{wakeRead, POLLIN, 0};
    poll(&wake, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
  }
  return true;
}

}  // namespace quillane::platform
