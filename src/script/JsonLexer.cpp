#include "script/JsonLexer.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/LocaleFreeNumber.h"
#include "text/CodePage.h"

namespace quillane::json {
namespace {

int HexDigitValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDecimalDigit(char16_t c) {
  return c >= '0' && c <= '9';
}

// \uXXXX or \u{X...} after the "u"; false when malformed or above U+10FFFF.
bool ScanUnicodeEscape(Cursor& p, Cursor end, char32_t& cp) {
  cp = 0;
  if (p < end && *p == '{') {
    ++p;
    int digits = 0;
    while (p < end && *p != '}') {
      const int d = HexDigitValue(*p++);
      if (d < 0) return false;
      cp = cp * 16 + static_cast<char32_t>(d);
      if (cp > 0x10FFFF) return false;
      ++digits;
    }
    if (p == end || digits == 0) return false;
    ++p;
    return true;
  }
  if (end - p < 4) return false;
  for (int i = 0; i < 4; ++i) {
    const int d = HexDigitValue(*p++);
    if (d < 0) return false;
    cp = cp * 16 + static_cast<char32_t>(d);
  }
  return true;
}

// Digits -> double as the C locale reads them, with strtod's 0 or infinity out of range.
double ReadDouble(const std::string& literal, std::chars_format format) {
  return platform::ReadDouble(literal, format);
}

// Legacy octal digits -> hexadecimal digits with the same value, so that large values round
// as the script language rounds them.
std::string OctalToHex(const std::string& octal) {
  std::string bits;
  for (char c : octal) {
    const int d = c - '0';
    bits.push_back(static_cast<char>('0' + ((d >> 2) & 1)));
    bits.push_back(static_cast<char>('0' + ((d >> 1) & 1)));
    bits.push_back(static_cast<char>('0' + (d & 1)));
  }
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hex;
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    const int nibble = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
                       (bits[i + 3] - '0');
    hex.push_back("0123456789abcdef"[nibble]);
  }
  return hex;
}

bool IsHexPrefix(Cursor p, Cursor end) {
  return end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

// 0x and at least one hexadecimal digit.
bool ScanHexLiteral(Cursor& p, Cursor end, double& value) {
  p += 2;
  std::string digits;
  while (p < end && HexDigitValue(*p) >= 0)
    digits.push_back(static_cast<char>(*p++));
  if (digits.empty()) return false;
  value = ReadDouble(digits, std::chars_format::hex);
  return true;
}

// 0 followed by digits that are all below 8 (012 is 10). Leaves p alone and gives false for
// anything else, such as 08 and 019.5, which are decimal.
bool ScanLegacyOctal(Cursor& p, Cursor end, double& value) {
  if (!(end - p >= 2 && p[0] == '0' && IsDecimalDigit(p[1]))) return false;
  Cursor q = p;
  std::string digits;
  while (q < end && IsDecimalDigit(*q)) {
    if (*q >= '8') return false;
    digits.push_back(static_cast<char>(*q++));
  }
  value = ReadDouble(OctalToHex(digits), std::chars_format::hex);
  p = q;
  return true;
}

// Up to 15 decimal digits and nothing of a fraction or exponent after them: a value a double
// holds exactly, computed directly. Leaves p alone and gives false for anything else (a leading
// 0 before a digit or an x is octal or hexadecimal).
bool ScanPlainInteger(Cursor& p, Cursor end, double& value) {
  Cursor q = p;
  if (q == end || !IsDecimalDigit(*q)) return false;
  if (*q == '0' && q + 1 < end && (IsDecimalDigit(q[1]) || q[1] == 'x' || q[1] == 'X')) {
    return false;
  }
  std::uint64_t number = 0;
  int digits = 0;
  while (q < end && IsDecimalDigit(*q)) {
    if (++digits > 15) return false;
    number = number * 10 + static_cast<std::uint64_t>(*q - '0');
    ++q;
  }
  if (q < end && (*q == '.' || *q == 'e' || *q == 'E')) return false;
  value = static_cast<double>(number);
  p = q;
  return true;
}

// Digits with an optional fraction and exponent: 1, 1.5, .5, 5., 1e3, 1.e-3.
bool ScanDecimalLiteral(Cursor& p, Cursor end, double& value) {
  std::string literal;
  while (p < end && IsDecimalDigit(*p))
    literal.push_back(static_cast<char>(*p++));
  const bool integerDigits = !literal.empty();
  if (p < end && *p == '.') {
    ++p;
    std::string fraction;
    while (p < end && IsDecimalDigit(*p))
      fraction.push_back(static_cast<char>(*p++));
    if (!integerDigits && fraction.empty()) return false;
    if (!integerDigits) literal.push_back('0');
    if (!fraction.empty()) literal += "." + fraction;
  }
  if (literal.empty()) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    literal.push_back('e');
    ++p;
    if (p < end && (*p == '+' || *p == '-')) literal.push_back(static_cast<char>(*p++));
    const std::size_t before = literal.size();
    while (p < end && IsDecimalDigit(*p))
      literal.push_back(static_cast<char>(*p++));
    if (literal.size() == before) return false;
  }
  value = ReadDouble(literal, std::chars_format::general);
  return true;
}

}  // namespace

bool IsLineTerminator(char16_t c) {
  return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

bool IsScriptSpace(char16_t c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case 0x0B:
    case 0x0C:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Beyond ASCII every character that is not white space counts as a letter: close enough to the
// language's Unicode letter classes for member names, and never wrong for valid input.
bool IsIdentifierStart(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
  return !IsScriptSpace(c);
}

bool IsIdentifierPart(char16_t c) {
  return IsIdentifierStart(c) || IsDecimalDigit(c);
}

bool SkipSpaceAndComments(Cursor& p, Cursor end) {
  while (p < end) {
    const char16_t c = *p;
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      ++p;
    } else if (c == '/' && end - p >= 2 && p[1] == '/') {
      p += 2;
      while (p < end && !IsLineTerminator(*p))
        ++p;
    } else if (c == '/' && end - p >= 2 && p[1] == '*') {
      p += 2;
      while (true) {
        if (end - p < 2) return false;
        if (p[0] == '*' && p[1] == '/') break;
        ++p;
      }
      p += 2;
    } else if (c >= 0x0B && IsScriptSpace(c)) {
      ++p;
    } else {
      break;
    }
  }
  return true;
}

bool ScanIdentifierName(Cursor& p, Cursor end, String& name, bool& hadEscape) {
  name.clear();
  hadEscape = false;
  // Most names are plain ASCII: that run is taken whole.
  Cursor run = p;
  auto asciiPart = [](char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_' ||
           (c >= '0' && c <= '9');
  };
  if (run < end && asciiPart(*run) && !IsDecimalDigit(*run)) {
    while (run < end && asciiPart(*run))
      ++run;
    name.assign(p, run);
    p = run;
  }
  bool first = name.empty();
  while (p < end) {
    char16_t c = *p;
    if (c == '\\') {
      if (end - p < 2 || p[1] != 'u') return false;
      p += 2;
      char32_t cp = 0;
      if (!ScanUnicodeEscape(p, end, cp)) return false;
      if (cp > 0xFFFF) return false;
      c = static_cast<char16_t>(cp);
      if (first ? !IsIdentifierStart(c) : !IsIdentifierPart(c)) return false;
      hadEscape = true;
      name.push_back(c);
    } else if (first ? IsIdentifierStart(c) : IsIdentifierPart(c)) {
      name.push_back(c);
      ++p;
    } else {
      break;
    }
    first = false;
  }
  return !first;
}

bool ScanStringLiteral(Cursor& p, Cursor end, String& text) {
  text.clear();
  const char16_t quote = *p++;
  while (true) {
    // The run of plain characters up to the next quote, backslash or line break: every unit at
    // or above "'" but the backslash and the double quote is one at once.
    Cursor run = p;
    while (p < end) {
      const char16_t c = *p;
      if (c >= '(' && c != '\\') {
        ++p;
        continue;
      }
      if (c == quote || c == '\\' || c == '\n' || c == '\r') break;
      ++p;
    }
    text.append(run, p);
    if (p == end || *p == '\n' || *p == '\r') return false;
    if (*p == quote) {
      ++p;
      return true;
    }
    ++p;  // the backslash
    if (p == end) return false;
    const char16_t c = *p++;
    switch (c) {
      case 'b':
        text.push_back(0x08);
        break;
      case 'f':
        text.push_back(0x0C);
        break;
      case 'n':
        text.push_back(0x0A);
        break;
      case 'r':
        text.push_back(0x0D);
        break;
      case 't':
        text.push_back(0x09);
        break;
      case 'v':
        text.push_back(0x0B);
        break;
      case '\r':  // a line continuation: the escaped line break is dropped
        if (p < end && *p == '\n') ++p;
        break;
      case '\n':
      case 0x2028:
      case 0x2029:
        break;
      case 'x': {
        if (end - p < 2) return false;
        const int high = HexDigitValue(p[0]);
        const int low = HexDigitValue(p[1]);
        if (high < 0 || low < 0) return false;
        text.push_back(static_cast<char16_t>(high * 16 + low));
        p += 2;
        break;
      }
      case 'u': {
        char32_t cp = 0;
        if (!ScanUnicodeEscape(p, end, cp)) return false;
        AppendUtf16(text, cp);
        break;
      }
      default:
        if (c >= '0' && c <= '7') {
          // Legacy octal escape: up to three digits for 0-3 (at most \377), two for 4-7.
          unsigned value = static_cast<unsigned>(c - '0');
          const int more = c <= '3' ? 2 : 1;
          for (int i = 0; i < more && p < end && *p >= '0' && *p <= '7'; ++i)
            value = value * 8 + static_cast<unsigned>(*p++ - '0');
          text.push_back(static_cast<char16_t>(value));
        } else {
          text.push_back(c);  // any other escaped character stands for itself (\8 and \9 too)
        }
    }
  }
}

bool ScanNumericLiteral(Cursor& p, Cursor end, double& value) {
  if (ScanPlainInteger(p, end, value)) {
    // the common case, read without building a literal
  } else if (IsHexPrefix(p, end)) {
    if (!ScanHexLiteral(p, end, value)) return false;
  } else if (!ScanLegacyOctal(p, end, value) && !ScanDecimalLiteral(p, end, value)) {
    return false;
  }
  // "3in", "0x1g", "1.5.2" and "012.5" are not numbers.
  return !(p < end && (IsIdentifierStart(*p) || IsDecimalDigit(*p) || *p == '\\' || *p == '.'));
}

}  // namespace quillane::json
