#pragma once

#include <string>

namespace quillane::json {

// The script language's own text for a number: the shortest digits that read back as the same
// double, plain up to 21 integer digits and down to 1e-6, exponent form ("1e+21", "1.5e-7")
// beyond; "NaN", "Infinity", "-Infinity"; negative zero gives "0". Locale-independent.
std::string NumberToScriptText(double value);

}  // namespace quillane::json
