#include "record/ProgressFigures.h"

#include <cstdio>

namespace quillane {

// Whole numbers only, rounded half up: the C library's %f would write a decimal comma under a
// locale that has one (the window's toolkit sets the locale from the environment).
std::string SizeFigure(std::uint64_t bytes) {
  char text[32];
  const auto hundredths = [&](std::uint64_t unit) { return (bytes + unit / 200) / (unit / 100); };
  if (bytes >= 1'000'000'000) {
    const std::uint64_t n = hundredths(1'000'000'000);
    std::snprintf(text, sizeof text, "%llu.%02llu GB", static_cast<unsigned long long>(n / 100),
                  static_cast<unsigned long long>(n % 100));
  } else if (bytes >= 1'000'000) {
    const std::uint64_t n = hundredths(1'000'000);
    std::snprintf(text, sizeof text, "%llu.%02llu MB", static_cast<unsigned long long>(n / 100),
                  static_cast<unsigned long long>(n % 100));
  } else {
    std::snprintf(text, sizeof text, "%llu kB",
                  static_cast<unsigned long long>((bytes + 500) / 1000));
  }
  return text;
}

std::string StreamTimeFigure(std::chrono::milliseconds time) {
  const long long seconds = time.count() / 1000;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}

}  // namespace quillane
