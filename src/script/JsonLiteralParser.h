#pragma once

// Reads one literal of the script language: JSON, plus what an object or array literal can hold
// without running code (unquoted and numeric member names, single-quoted strings, hexadecimal
// and legacy octal numbers, signs before numbers, comments, trailing commas, array holes,
// undefined, NaN and Infinity). Anything else, or containers nested deeper than
// kMaxNestingDepth, is refused.

#include "script/JsonValue.h"

namespace quillane::json {

struct LiteralResult {
  enum class Outcome {
    Empty,    // only white space and comments: the value is undefined
    Parsed,   // one literal
    Invalid,  // anything else
  };
  Outcome outcome = Outcome::Invalid;
  Value value;
  // Nesting of containers in the value: 0 for a scalar, 1 for [] or {}.
  int depth = 0;
  bool tooDeep = false;  // Invalid because containers nest deeper than kMaxNestingDepth
};

LiteralResult ParseLiteral(StringView source);

}  // namespace quillane::json
