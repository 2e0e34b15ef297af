// The German run of the window tests must really run under a decimal comma: QApplication has
// applied the environment's locale to the C library by now.

#include <gtest/gtest.h>

#include <QtGlobal>
#include <clocale>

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

}  // namespace
}  // namespace quillane::test
