#include "platform/LocaleFreeNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillane::platform {
namespace {

bool IsDigitOf(char c, std::chars_format format) {
  if (c >= '0' && c <= '9') return true;
  return format == std::chars_format::hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Whether a literal that from_chars found out of range lies above the range of a double rather
// than below it: the place of its first significant digit plus its exponent is not negative.
// Only the sign matters, since overflow begins near 1e308 and underflow below 1e-324.
bool IsAboveRange(std::string_view digits, std::chars_format format) {
  std::int64_t integerDigits = 0;  // from the first significant one to the point
  std::int64_t leadingZeros = 0;   // after the point, before the first significant digit
  bool significant = false;
  bool fraction = false;
  std::size_t i = 0;
  for (; i < digits.size(); ++i) {
    const char c = digits[i];
    if (c == '.' && !fraction) {
      fraction = true;
      continue;
    }
    if (!IsDigitOf(c, format)) break;
    significant = significant || c != '0';
    if (significant && !fraction) ++integerDigits;
    if (!significant && fraction) ++leadingZeros;
  }
  if (!significant) return false;
  const std::int64_t place = integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1);
  std::int64_t exponent = 0;
  const char mark = format == std::chars_format::hex ? 'p' : 'e';
  if (i < digits.size() && (digits[i] | 0x20) == mark) {
    ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i)
      exponent = std::min<std::int64_t>(exponent * 10 + (digits[i] - '0'), INT64_C(1) << 40);
    if (negative) exponent = -exponent;
  }
  // A hexadecimal digit is four binary places; "p" counts binary places.
  const std::int64_t scale = format == std::chars_format::hex ? 4 : 1;
  return place * scale + exponent >= 0;
}

}  // namespace

double ReadDouble(std::string_view literal, std::chars_format format) {
  double value = 0;
  const char* begin = literal.data();
  const char* end = literal.data() + literal.size();
  const auto result = std::from_chars(begin, end, value, format);
  if (result.ec == std::errc()) return value;
  if (result.ec != std::errc::result_out_of_range) return 0;
  const bool negative = begin < end && *begin == '-';
  const std::string_view digits(begin + (negative ? 1 : 0),
                                static_cast<std::size_t>(result.ptr - begin) - (negative ? 1 : 0));
  const double magnitude = IsAboveRange(digits, format) ? HUGE_VAL : 0.0;
  return negative ? -magnitude : magnitude;
}

}  // namespace quillane::platform
