// The German run of the window tests must really run under a decimal comma: QApplication has
// applied the environment's locale to the C library by now.

#include <gtest/gtest.h>

#include <QtGlobal>
#include <array>
#include <chrono>
#include <clocale>

#include "app/WatchRows.h"

namespace quillane::test {
namespace {

TEST(GermanLocale, TheCLibraryWritesADecimalComma) {
  if (qEnvironmentVariableIsEmpty("QUILLANE_EXPECT_DECIMAL_COMMA")) {
    GTEST_SKIP() << "only in the de_DE run";
  }
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 2.5);
  EXPECT_STREQ(printed, "2,5");
}

// 录制列表's sizes and times as the console writes them, whatever the locale's decimal point (the
// whole test program runs once more under de_DE, where the C library writes a comma).
TEST(GermanLocale, TheWatchListsFiguresUseADot) {
  WatchedRoomView room;
  room.entry = {"100100", ""};
  room.file = "100100/100100-20261213-101500.flv";
  room.progress.bytes = 8'104'000;
  room.progress.streamTime = std::chrono::milliseconds(3'725'000);
  const std::array<Text, 6> cells = WatchRowCells(room);
  EXPECT_EQ(cells[4], "8.10 MB");
  EXPECT_EQ(cells[5], "1:02:05");
}

}  // namespace
}  // namespace quillane::test
