#pragma once

// The last bytes of what a program writes (its stderr), kept as the pieces come: a program that
// writes megabytes keeps only its last kKeptErrors.

#include <string>
#include <string_view>

#include "platform/ProcessRun.h"

namespace quillane::platform {

class KeptTail {
 public:
  void Add(std::string_view piece) {
    kept_.append(piece);
    // Cut now and then, not at every piece: each cut moves what is kept.
    if (kept_.size() > 2 * kKeptErrors) kept_.erase(0, kept_.size() - kKeptErrors);
  }
  std::string Take() {
    if (kept_.size() > kKeptErrors) kept_.erase(0, kept_.size() - kKeptErrors);
    return std::move(kept_);
  }

 private:
  std::string kept_;
};

}  // namespace quillane::platform
