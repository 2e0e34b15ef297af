#include "script/JsonLiteralParser.h"

#include <array>
#include <limits>

#include "script/JsonLexer.h"
#include "script/JsonLimits.h"
#include "script/JsonNumberText.h"

namespace quillane::json {
namespace {

enum class AsciiClass : unsigned char { Other, Letter, Digit };

// What each ASCII unit is in a plain identifier: letters, "$" and "_" start one, digits go on.
constexpr std::array<AsciiClass, 128> kAsciiClass = [] {
  std::array<AsciiClass, 128> table{};
  for (int c = 'a'; c <= 'z'; ++c)
    table[static_cast<std::size_t>(c)] = AsciiClass::Letter;
  for (int c = 'A'; c <= 'Z'; ++c)
    table[static_cast<std::size_t>(c)] = AsciiClass::Letter;
  table['$'] = AsciiClass::Letter;
  table['_'] = AsciiClass::Letter;
  for (int c = '0'; c <= '9'; ++c)
    table[static_cast<std::size_t>(c)] = AsciiClass::Digit;
  return table;
}();

class LiteralParser {
 public:
  LiteralParser(Cursor begin, Cursor end) : p_(begin), end_(end) {}

  LiteralResult Run() {
    LiteralResult result;
    if (!Skip()) return result;
    if (p_ == end_) {
      result.outcome = LiteralResult::Outcome::Empty;
      return result;
    }
    if (!ParseValue(result.value, 1) || !Skip() || p_ != end_) {
      result.value = Value();
      result.tooDeep = tooDeep_;
      return result;
    }
    result.outcome = LiteralResult::Outcome::Parsed;
    result.depth = deepest_;
    return result;
  }

 private:
  // Most places have no space or comment at all: one look at the next unit settles that (below
  // 0x80, above the blank and no "/", it is no white space and starts no comment).
  bool Skip() {
    if (p_<end_&& * p_> ' ' && *p_ < 0x80 && *p_ != '/') return true;
    return SkipSpaceAndComments(p_, end_);
  }

  // `depth` is the nesting a container opened here would have.
  bool ParseValue(Value& out, int depth) {
    if (p_ == end_) return false;
    const char16_t c = *p_;
    switch (c) {
      case '{':
        return ParseObject(out, depth);
      case '[':
        return ParseArray(out, depth);
      case '"':
      case '\'': {
        String text;
        if (!ScanStringLiteral(p_, end_, text)) return false;
        out = Value(std::move(text));
        return true;
      }
      case '+':
      case '-':
        return ParseSignedNumber(out);
      default:
        break;
    }
    if ((c >= '0' && c <= '9') || c == '.') {
      double number = 0;
      if (!ScanNumericLiteral(p_, end_, number)) return false;
      out = Value(number);
      return true;
    }
    return ParseWord(out, /*allowOnlyNumbers=*/false, /*negative=*/false);
  }

  // true, false, null, undefined, NaN, Infinity. Other names would be variables: refused.
  bool ParseWord(Value& out, bool allowOnlyNumbers, bool negative) {
    String word;
    bool hadEscape = false;
    if (!ScanIdentifierName(p_, end_, word, hadEscape) || hadEscape) return false;
    if (word == u"NaN") {
      out = Value(std::numeric_limits<double>::quiet_NaN());
    } else if (word == u"Infinity") {
      out = Value(negative ? -std::numeric_limits<double>::infinity()
                           : std::numeric_limits<double>::infinity());
    } else if (allowOnlyNumbers) {
      return false;
    } else if (word == u"true") {
      out = Value(true);
    } else if (word == u"false") {
      out = Value(false);
    } else if (word == u"null") {
      out = Value(Null{});
    } else if (word == u"undefined") {
      out = Value();
    } else {
      return false;
    }
    return true;
  }

  // Signs before a number, NaN or Infinity: "-1", "+1", "- -1". "--" and "++" are the
  // decrement and increment operators and are refused.
  bool ParseSignedNumber(Value& out) {
    bool negative = false;
    while (p_ < end_ && (*p_ == '-' || *p_ == '+')) {
      const char16_t sign = *p_++;
      if (p_ < end_ && *p_ == sign) return false;
      if (sign == '-') negative = !negative;
      if (!Skip()) return false;
    }
    if (p_ == end_) return false;
    if ((*p_ >= '0' && *p_ <= '9') || *p_ == '.') {
      double number = 0;
      if (!ScanNumericLiteral(p_, end_, number)) return false;
      out = Value(negative ? -number : number);
      return true;
    }
    return ParseWord(out, /*allowOnlyNumbers=*/true, negative);
  }

  bool Enter(int depth) {
    if (depth > kMaxNestingDepth) {
      tooDeep_ = true;
      return false;
    }
    if (depth > deepest_) deepest_ = depth;
    return true;
  }

  bool ParseArray(Value& out, int depth) {
    if (!Enter(depth)) return false;
    ++p_;
    Array array;
    while (true) {
      if (!Skip() || p_ == end_) return false;
      if (*p_ == ']') break;
      if (*p_ == ',') {  // an elision: a hole
        ++p_;
        array.elements.emplace_back(Hole{});
        continue;
      }
      Value element;
      if (!ParseValue(element, depth + 1)) return false;
      array.elements.push_back(std::move(element));
      if (!Skip() || p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
      } else if (*p_ != ']') {
        return false;
      }
    }
    ++p_;
    out = Value(std::move(array));
    return true;
  }

  // A member name: an identifier name, a string literal or a numeric literal (named by the
  // number's text, so {0x10:1} has the member "16"). `view` is the name: a plain identifier's
  // view into the source, else a view of `name`, which holds the decoded one.
  bool ParseMemberName(String& name, StringView& view) {
    const char16_t c = *p_;
    if (IsPlainIdentifierStart(c)) {
      Cursor q = p_;
      while (q < end_ && IsPlainIdentifierPart(*q))
        ++q;
      // An escape or a character beyond ASCII goes on the name: the full scan reads it.
      if (q == end_ || (*q != '\\' && *q < 0x80)) {
        view = StringView(p_, static_cast<std::size_t>(q - p_));
        p_ = q;
        return true;
      }
    }
    view = {};
    if (!ParseDecodedMemberName(name)) return false;
    view = name;
    return true;
  }

  static bool IsPlainIdentifierStart(char16_t c) {
    return c < 0x80 && kAsciiClass[c] == AsciiClass::Letter;
  }
  static bool IsPlainIdentifierPart(char16_t c) {
    return c < 0x80 && kAsciiClass[c] != AsciiClass::Other;
  }

  bool ParseDecodedMemberName(String& name) {
    const char16_t c = *p_;
    if (c == '"' || c == '\'') return ScanStringLiteral(p_, end_, name);
    if ((c >= '0' && c <= '9') || c == '.') {
      double number = 0;
      if (!ScanNumericLiteral(p_, end_, number)) return false;
      const std::string text = NumberToScriptText(number);
      name.assign(text.begin(), text.end());
      return true;
    }
    bool hadEscape = false;
    return ScanIdentifierName(p_, end_, name, hadEscape);
  }

  bool ParseObject(Value& out, int depth) {
    if (!Enter(depth)) return false;
    ++p_;
    Object object;
    while (true) {
      if (!Skip() || p_ == end_) return false;
      if (*p_ == '}') break;
      String name;
      StringView nameView;
      if (!ParseMemberName(name, nameView)) return false;
      if (!Skip() || p_ == end_ || *p_ != ':') return false;
      ++p_;
      if (!Skip()) return false;
      Value value;
      if (!ParseValue(value, depth + 1)) return false;
      object.Set(nameView, std::move(value));
      if (!Skip() || p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
      } else if (*p_ != '}') {
        return false;
      }
    }
    ++p_;
    out = Value(std::move(object));
    return true;
  }

  Cursor p_;
  Cursor end_;
  int deepest_ = 0;
  bool tooDeep_ = false;  // a container was refused for its depth
};

}  // namespace

LiteralResult ParseLiteral(StringView source) {
  return LiteralParser(source.data(), source.data() + source.size()).Run();
}

}  // namespace quillane::json
