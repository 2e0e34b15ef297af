#pragma once

// A request to stop from outside (Ctrl+C and its kin) as a flag the program polls, so that a
// recording can end cleanly: SIGINT, SIGTERM and SIGHUP on POSIX systems; Ctrl+C, Ctrl+Break
// and closing the console window on Windows.

#include <atomic>
#include <chrono>
#include <functional>

namespace quillane::platform {

// From now on a stop request sets the flag instead of ending the process (until then each ends
// it at once, as by default, so that Ctrl+C ends a lookup). A hang-up that was ignored when the
// program started (nohup) stays ignored. Calling it again changes nothing.
void CatchStopRequests();

// The flag: set by the first caught request, never cleared.
const std::atomic<bool>& StopRequested();

// Waits until a stop is requested or `timeout` has passed; true when one was requested. The wait
// is woken at once by the request.
bool WaitForStopRequest(std::chrono::milliseconds timeout);

// Runs `callback` once, on a thread of its own that waits for the first stop request (at once
// when one came already), so that it may do what a signal handler may not. Catches stop requests
// (CatchStopRequests) first.
void WhenStopRequested(std::function<void()> callback);

}  // namespace quillane::platform
