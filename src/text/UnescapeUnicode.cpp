#include "text/UnescapeUnicode.h"

#include <string>

#include "text/CodePage.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// The line-break placeholder and the apostrophe's stand-in (U+2019) while the text is a literal.
constexpr std::string_view kLineBreakPlaceholder = "{$}";
constexpr std::string_view kApostropheStandIn = "\xA1\xAF";

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The value of `count` hexadecimal digits at `at`, or -1 when they are not all there.
int HexAt(std::u16string_view s, std::size_t at, std::size_t count) {
  if (at + count > s.size()) return -1;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int digit = HexValue(s[at + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool IsLineTerminator(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

bool IsOctalDigit(char16_t c) {
  return c >= u'0' && c <= u'7';
}

// The value of the body of a single-quoted string literal, by the rules of the script engine the
// program was written for (ECMAScript 3 with the octal escapes of its Annex B, and "\v" read as
// "v" as that engine reads it), decoded in place (the value is never longer than the body).
// False when the body cannot be a literal: a line terminator or an apostrophe in it, or a
// backslash that escapes the closing quote.
bool DecodeLiteralBody(std::u16string& body) {
  std::size_t length = 0;
  const auto emit = [&](char16_t c) { body[length++] = c; };
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char16_t c = body[i];
    // A line terminator ends the line; an apostrophe (one that the rewrite took for the trail
    // byte of a lead byte the converter cannot pair it with) would end the literal early.
    if (IsLineTerminator(c) || c == u'\'') return false;
    if (c != u'\\') {
      emit(c);
      continue;
    }
    if (++i == body.size()) return false;  // the closing quote would be escaped
    const char16_t e = body[i];
    switch (e) {
      case u'b':
        emit(u'\b');
        break;
      case u't':
        emit(u'\t');
        break;
      case u'n':
        emit(u'\n');
        break;
      case u'f':
        emit(u'\f');
        break;
      case u'r':
        emit(u'\r');
        break;
      case u'x':
      case u'u': {
        // \xHH and \uHHHH. The "\u" -> "%u" rewrite skips only a backslash that is a trail
        // byte, and the converter pairs that one with its lead byte too, so no "\u" of the input
        // reaches here; the case keeps the literal's own rule. Without its hexadecimal digits
        // the letter stands alone.
        const std::size_t digits = e == u'x' ? 2 : 4;
        const int value = HexAt(body, i + 1, digits);
        if (value < 0) {
          emit(e);
        } else {
          emit(static_cast<char16_t>(value));
          i += digits;
        }
        break;
      }
      default:
        if (IsLineTerminator(e)) return false;
        if (IsOctalDigit(e)) {
          // Up to three octal digits, the value staying below 256 (0 to 377).
          int value = e - u'0';
          const std::size_t maxDigits = e <= u'3' ? 3 : 2;
          std::size_t digits = 1;
          while (digits < maxDigits && i + 1 < body.size() && IsOctalDigit(body[i + 1])) {
            value = value * 8 + (body[++i] - u'0');
            ++digits;
          }
          emit(static_cast<char16_t>(value));
        } else {
          emit(e);  // \' \" \\ \v \8 \/ and any other: the character itself
        }
        break;
    }
  }
  body.resize(length);
  return true;
}

// The global unescape() of ECMAScript, in place: %uHHHH gives that code unit, %HH the
// character 0xHH; every other "%" stays. The result is never longer than the input.
void Unescape(std::u16string& s) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u'%') {
      if (i + 1 < s.size() && s[i + 1] == u'u') {
        if (const int value = HexAt(s, i + 2, 4); value >= 0) {
          c = static_cast<char16_t>(value);
          i += 5;
        } else if (const int byte = HexAt(s, i + 1, 2); byte >= 0) {
          c = static_cast<char16_t>(byte);
          i += 2;
        }
      } else if (const int byte = HexAt(s, i + 1, 2); byte >= 0) {
        c = static_cast<char16_t>(byte);
        i += 2;
      }
    }
    s[out++] = c;
  }
  s.resize(out);
}

// The working text of the decoding: a view of the input until a step changes it, so that the
// usual input, which none of the byte rewrites below changes, is not copied.
class WorkingText {
 public:
  explicit WorkingText(std::string_view input) : view_(input.substr(0, input.find('\0'))) {}

  std::string_view View() const { return view_; }

  // text::Replace of every occurrence; nothing is copied when there is none.
  void ReplaceAll(std::string_view sought, std::string_view replacement) {
    if (text::Find(view_, sought) < 0) return;
    storage_ = text::Replace(view_, sought, replacement);
    view_ = storage_;
  }

  void DropFirstByte() { view_.remove_prefix(1); }

 private:
  std::string_view view_;
  Text storage_;
};

// text::Replace, without the copy when `sought` does not occur (the usual case here).
void ReplaceAll(Text& t, std::string_view sought, std::string_view replacement) {
  if (text::Find(t, sought) > 0) t = text::Replace(t, sought, replacement);
}

// GbkToWide of the text after every "\u" that starts a character has become "%u" (the rewrite
// that hands \u escapes to unescape()), in one pass. Runs of ASCII are widened directly: an
// escaped configuration is nearly all ASCII. A byte below 0x80 always ends a character (alone or
// as a trail byte), so a piece that ends just after one converts as it would inside the whole
// text. For the rewrite, a byte starts a character when the run of lead bytes directly before it
// has even length (0x80 and 0xFF end such a run); inside a run of ASCII every byte does.
void ToWideRewritingEscapes(std::string_view t, std::u16string& out) {
  const auto isRewritten = [t](std::size_t at) {
    return t[at] == '\\' && at + 1 < t.size() && t[at + 1] == 'u';
  };
  const auto isLead = [t](std::size_t at) {
    return text::IsLeadByte(static_cast<unsigned char>(t[at]));
  };
  out.clear();
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    for (; i < t.size() && static_cast<unsigned char>(t[i]) < 0x80; ++i)
      out.push_back(isRewritten(i) ? u'%' : static_cast<char16_t>(t[i]));
    if (i == t.size()) break;
    std::size_t end = i;
    while (end < t.size() && static_cast<unsigned char>(t[end]) >= 0x80)
      ++end;
    if (end == t.size()) {
      out += GbkToWide(t.substr(i));
      break;
    }
    // The byte before the run is ASCII, so the lead bytes before `end` all lie within the run.
    std::size_t leads = 0;
    while (leads < end - i && isLead(end - 1 - leads))
      ++leads;
    if (leads % 2 == 0 && isRewritten(end)) {
      out += GbkToWide(Text(t.substr(i, end - i)) + '%');
      ++end;
    } else {
      ++end;  // a possible trail byte, and the end of a character
      out += GbkToWide(t.substr(i, end - i));
    }
    i = end;
  }
}

// WideToCodePage (to code page 936) with runs of ASCII narrowed directly; a U+0000 ends the
// text. Surrogates are never ASCII, so a pair is never split between pieces.
Text ToCodePage936(std::u16string_view w) {
  Text out;
  out.reserve(2 * w.size());  // untouched capacity costs nothing
  std::size_t i = 0;
  while (i < w.size()) {
    while (i < w.size() && w[i] < 0x80) {
      if (w[i] == 0) return out;
      out.push_back(static_cast<char>(w[i++]));
    }
    std::size_t end = i;
    while (end < w.size() && w[end] >= 0x80)
      ++end;
    out += WideToCodePage(w.substr(i, end - i), kCodePage936);
    i = end;
  }
  return out;
}

}  // namespace

Text UnescapeUnicode(std::string_view input) {
  // The placeholders carry line breaks and apostrophes through the literal, which may hold
  // neither.
  WorkingText t(input);
  t.ReplaceAll("\r\n", kLineBreakPlaceholder);
  if (t.View().starts_with('\r')) t.DropFirstByte();
  // The rewrite of "\u" to "%u" comes next; it is done while converting below. It commutes
  // with the apostrophe's: an apostrophe that starts a character becomes a whole character.
  t.ReplaceAll("'", kApostropheStandIn);

  // The working buffer keeps its capacity from call to call, up to a bound, so that decoding
  // one configuration after another does not fault in fresh pages every time.
  constexpr std::size_t kKeptBufferUnits = std::size_t{4} << 20;
  thread_local std::u16string value;
  ToWideRewritingEscapes(t.View(), value);
  Text r;
  if (DecodeLiteralBody(value)) {
    Unescape(value);
    r = ToCodePage936(value);
  }
  if (value.capacity() > kKeptBufferUnits) std::u16string().swap(value);
  if (r.empty()) {
    t.ReplaceAll("\\u", "%u");
    r = Utf16BytesToText(t.View());
  }

  ReplaceAll(r, kApostropheStandIn, "'");
  ReplaceAll(r, kLineBreakPlaceholder, "\r\n");
  return r;
}

Text Utf16BytesToText(std::string_view bytes) {
  std::size_t at = 0;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    at = 2;
  std::u16string wide;
  wide.reserve((bytes.size() - at) / 2);
  for (; at + 1 < bytes.size(); at += 2) {
    const auto low = static_cast<unsigned char>(bytes[at]);
    const auto high = static_cast<unsigned char>(bytes[at + 1]);
    wide.push_back(static_cast<char16_t>(low | (high << 8)));
  }
  return WideToCodePage(wide, kCodePage936);
}

}  // namespace quillane
