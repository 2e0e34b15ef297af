#include "http/detail/ComTimeouts.h"

#include <cstdint>

namespace quillane {

ComTimeouts ComTimeoutsFor(int timeoutSeconds) {
  using std::chrono::milliseconds;
  if (timeoutSeconds == -1) return {milliseconds(60'000), milliseconds(30'000)};
  if (timeoutSeconds < 1) return {milliseconds(15'000), milliseconds(15'000)};
  // 64 bits: the largest int of seconds still fits as milliseconds.
  const milliseconds t(static_cast<std::int64_t>(timeoutSeconds) * 1000);
  return {t, t};
}

}  // namespace quillane
