#pragma once

// The engine's side of a stop source: while a watch lives, the source of the thread's scope (if
// any) wakes the multi handle it watches on Stop(). Internal to the request engine (includes
// libcurl).

#include <curl/curl.h>

#include <memory>

#include "http/StopSource.h"

namespace quillane {

class StopWatch {
 public:
  explicit StopWatch(CURLM* multi);
  ~StopWatch();
  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;

  bool Stopped() const;

 private:
  std::shared_ptr<StopSource::Shared> shared_;  // null outside a scope
  CURLM* multi_;
};

// True when the thread's scope has been stopped (false outside a scope).
bool CurrentTransferStopped();

}  // namespace quillane
