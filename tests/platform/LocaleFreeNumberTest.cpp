// Numbers read as the C locale reads them, past the range of a double too, whatever the
// process's locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "platform/LocaleFreeNumber.h"

namespace quillane::platform {
namespace {

// A decimal-comma locale for the time of one test, where the system has one.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "de-DE"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) return;
    }
  }
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

 private:
  std::string saved_;
};

TEST(LocaleFreeNumber, ReadsLiteralsAsTheCLocaleWithStrtodsResultsPastTheRange) {
  const DecimalCommaLocale locale;
  constexpr auto general = std::chars_format::general;
  constexpr auto hex = std::chars_format::hex;
  const std::string manyDigits(400, '9');
  const std::string tinyFraction = "0." + std::string(400, '0') + "1";
  struct Case {
    std::string literal;
    std::chars_format format;
    double expected;
  };
  const Case cases[] = {
      {"1.5", general, 1.5},
      {"-2.25e3", general, -2250.0},
      {"1,5", general, 1.0},  // the comma is no decimal point: the number ends before it
      {"1e308", general, 1e308},
      {"4.9e-324", general, 4.9e-324},  // the least subnormal is still in range
      {"1e400", general, HUGE_VAL},
      {"-1e400", general, -HUGE_VAL},
      {"1e-400", general, 0.0},
      {"-1e-400", general, -0.0},
      {manyDigits, general, HUGE_VAL},
      {tinyFraction, general, 0.0},
      {manyDigits + "e-800", general, 0.0},  // 10^400 * 10^-800
      {tinyFraction + "e800", general, HUGE_VAL},
      {"1e99999999999999999999999", general, HUGE_VAL},
      {"1e-99999999999999999999999", general, 0.0},
      {"ff", hex, 255.0},
      {"1p-1", hex, 0.5},
      {std::string(300, 'f'), hex, HUGE_VAL},
      {"-" + std::string(300, 'f'), hex, -HUGE_VAL},
      {"1p-2000", hex, 0.0},
      {"", general, 0.0},
      {"x", general, 0.0},
      {"-", general, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal.substr(0, 40));
    const double value = ReadDouble(c.literal, c.format);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << "the sign of zero and infinity";
  }
}

}  // namespace
}  // namespace quillane::platform
