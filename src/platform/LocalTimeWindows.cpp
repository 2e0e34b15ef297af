/*
 * Converts a moment to local time with localtime_s, whose arguments come tm first.
 */
#include "platform/LocalTime.h"

namespace quillane::platform {

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);
  return local;
}

}  // namespace quillane::platform
