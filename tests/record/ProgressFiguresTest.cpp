// The size and stream time of a recording as people read them, at the units' edges.

#include <gtest/gtest.h>

#include "record/ProgressFigures.h"

namespace quillane {
namespace {

TEST(ProgressFigures, SizesInTheUnitThatFits) {
  // Decimal units, a step of 1000 and not 1024: whole kilobytes below 1'000'000, two decimals from
  // there on, rounded (123'456'789 reads 123.46 MB), and gigabytes as the largest unit, so
  // 5'000'000'000'000 reads 5000.00 GB.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 kB"},
      {1'499, "1 kB"},
      {999'000, "999 kB"},
      {1'000'000, "1.00 MB"},
      {123'456'789, "123.46 MB"},
      {999'990'000, "999.99 MB"},
      {1'000'000'000, "1.00 GB"},
      {5'000'000'000'000, "5000.00 GB"},
  };
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(SizeFigure(bytes), text) << bytes;
}

TEST(ProgressFigures, StreamTimeWithHoursOnlyFromTheFirstHour) {
  using std::chrono::milliseconds;
  // Only whole seconds show, so 999 ms is 0:00 and 3'599'999 is 59:59; the hours field appears at
  // 3'600'000 and has no upper bound.
  const std::pair<milliseconds, const char*> cases[] = {
      {milliseconds(0), "0:00"},
      {milliseconds(999), "0:00"},
      {milliseconds(65'000), "1:05"},
      {milliseconds(3'599'999), "59:59"},
      {milliseconds(3'600'000), "1:00:00"},
      {milliseconds(100 * 3'600'000LL + 61'000), "100:01:01"},
  };
  for (const auto& [time, text] : cases)
    EXPECT_EQ(StreamTimeFigure(time), text) << time.count();
}

}  // namespace
}  // namespace quillane
