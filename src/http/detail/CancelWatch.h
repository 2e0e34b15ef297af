#pragma once

// The engine's side of a cancel source: while a watch lives, the source of the thread's scope
// (if any) wakes the multi handle it watches on Cancel(). Internal to the request engine
// (includes libcurl).

#include <curl/curl.h>

#include <memory>

#include "http/TransferCancel.h"

namespace quillane {

class CancelWatch {
 public:
  explicit CancelWatch(CURLM* multi);
  ~CancelWatch();
  CancelWatch(const CancelWatch&) = delete;
  CancelWatch& operator=(const CancelWatch&) = delete;

  bool Cancelled() const;

 private:
  std::shared_ptr<CancelSource::Shared> shared_;  // null outside a scope
  CURLM* multi_;
};

// True when the thread's scope has been cancelled (false outside a scope).
bool CurrentTransferCancelled();

}  // namespace quillane
