// The window's toolkit sets the C locale from the environment. Numbers and case must come out
// the same under a decimal comma and under Turkish case rules.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "text/TextOps.h"

namespace quillane::text {
namespace {

class UnderLocale : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    previous_ = std::setlocale(LC_ALL, nullptr);
    // scripts/install-deps.sh generates these locales; Windows has its own.
    ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << GetParam() << " is not installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

 private:
  std::string previous_;
};

TEST_P(UnderLocale, NumbersAndCaseIgnoreIt) {
  EXPECT_EQ(RealToText(2.5), "2.5");
  EXPECT_EQ(RealToText(1234.125), "1234.125");
  EXPECT_DOUBLE_EQ(ToNumber("2.5"), 2.5);
  EXPECT_DOUBLE_EQ(ToNumber("2,5"), 2.0);
  EXPECT_EQ(ToUpper("i"), "I");
  EXPECT_EQ(ToLower("I"), "i");
  EXPECT_EQ(Find("xIy", "i", 1, true), 2);
}

#ifdef _WIN32
// Windows' C runtime names its locales by language and country (and code page).
INSTANTIATE_TEST_SUITE_P(Locales, UnderLocale,
                         ::testing::Values("C", "German_Germany.1252", "Turkish_Turkey.1254"));
#else
INSTANTIATE_TEST_SUITE_P(Locales, UnderLocale,
                         ::testing::Values("C", "de_DE.UTF-8", "tr_TR.UTF-8", "C.UTF-8"));
#endif

}  // namespace
}  // namespace quillane::text
