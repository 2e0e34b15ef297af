/*
 * Converts a moment to local time with localtime_r into a tm of its own.
 */
#include "platform/LocalTime.h"

namespace quillane::platform {

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

}  // namespace quillane::platform
