#pragma once

// How a front end has calls made on its own thread: the window posts them to its event loop, the
// console to its queue. The service hands every event to its subscriber's executor, in order.

#include <functional>

namespace quillane {

using Executor = std::function<void(std::function<void()>)>;

}  // namespace quillane
