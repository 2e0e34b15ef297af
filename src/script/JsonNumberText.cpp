/*
 * Turns a double into the script language's own text. It takes the shortest round-trip digits and
 * the exponent from the standard library's scientific form, then places the decimal point by the
 * position n, where the value is 0.d1d2...dk times 10^n.
 */
#include "script/JsonNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quillane::json {

std::string NumberToScriptText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";

  // Shortest round-trip digits from the scientific form d.ddde±x.
  char buffer[64];
  // With no precision given, std::to_chars writes the shortest digits that read back as the same
  // double; 1234.5 gives "1.2345e+03".
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  std::string out;
  if (scientific.front() == '-') {
    out.push_back('-');
    scientific.remove_prefix(1);
  }
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e))
    if (c != '.') digits.push_back(c);
  // atoi reads the signed exponent as written, so "+03" gives 3 and "-06" gives -6. For 1234.5,
  // digits is "12345", k is 5 and n is 4.
  const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // position of the decimal point after the first n digits

  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(n - 1 < 0 ? '-' : '+');
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

}  // namespace quillane::json
