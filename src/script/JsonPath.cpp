/*
 * Turns path text into property keys and walks a value tree by them, either to read or to change
 * it. ParsePath yields the keys. Lookup steps through them with Step and separates a step on null
 * or undefined (ok false) from a missing value (the shared undefined). LookupPlainPath gives the
 * same answer straight from ASCII bytes. LookupForChange and Assign work on the same keys when
 * writing. Every index becomes its decimal key text, and ArrayIndexOf turns that text back into an
 * index.
 */
#include "script/JsonPath.h"

#include <string>

#include "script/JsonLexer.h"
#include "script/JsonLimits.h"
#include "script/JsonNumberText.h"

namespace quillane::json {
namespace {

void SkipSpace(Cursor& p, Cursor end) {
  while (p < end && IsScriptSpace(*p))
    ++p;
}

// "[" already read: a numeric literal (with an optional minus) or a string literal, then "]".
bool ParseBracketKey(Cursor& p, Cursor end, String& key) {
  SkipSpace(p, end);
  if (p == end) return false;
  if (*p == '"' || *p == '\'') {
    if (!ScanStringLiteral(p, end, key)) return false;
  } else {
    bool negative = false;
    // A minus may be set apart from its number by spaces. "-0" reaches NumberToScriptText as
    // negative zero and so becomes the key "0".
    if (*p == '-') {
      negative = true;
      ++p;
      SkipSpace(p, end);
    }
    double number = 0;
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
    if (!ScanNumericLiteral(p, end, number)) return false;
    // Numeric keys are named by their script text, so [0x10] gives "16", [1.50] gives "1.5" and
    // [012] gives "10".
    const std::string text = NumberToScriptText(negative ? -number : number);
    key.assign(text.begin(), text.end());
  }
  SkipSpace(p, end);
  if (p == end || *p != ']') return false;
  ++p;
  return true;
}

// The array index a key names, or -1: "0", or digits without a leading zero, below 2^32 - 1.
long long ArrayIndexOf(StringView key) {
  // More than ten digits cannot be below 2^32 - 1. "007" is refused by the leading-zero rule, and
  // "4294967295" is refused by the range check at the end.
  if (key.empty() || key.size() > 10) return -1;
  if (key.size() > 1 && key[0] == '0') return -1;
  long long index = 0;
  for (char16_t c : key) {
    if (c < '0' || c > '9') return -1;
    index = index * 10 + (c - '0');
  }
  return index < 4294967295LL ? index : -1;
}

}  // namespace

std::optional<PathKeys> ParsePath(StringView path, PathJoin join) {
  PathKeys keys;
  keys.reserve(8);
  Cursor p = path.data();
  Cursor end = p + path.size();
  // With BracketAware, "[0].a" begins at the root's index. With Plain, the first step is always
  // read as a name.
  const bool leadingBracket = join == PathJoin::BracketAware && p < end && *p == '[';
  if (!leadingBracket) {
    // The first step follows the "." that joins the path to the value.
    SkipSpace(p, end);
    String name;
    bool hadEscape = false;
    if (!ScanIdentifierName(p, end, name, hadEscape)) return std::nullopt;
    keys.push_back(std::move(name));
  }
  while (true) {
    SkipSpace(p, end);
    if (p == end) break;
    String key;
    if (*p == '.') {
      ++p;
      SkipSpace(p, end);
      bool hadEscape = false;
      if (!ScanIdentifierName(p, end, key, hadEscape)) return std::nullopt;
    } else if (*p == '[') {
      ++p;
      if (!ParseBracketKey(p, end, key)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

String IndexKey(long long index) {
  const std::string text = std::to_string(index);
  return String(text.begin(), text.end());
}

const Value* Step(const Value& container, StringView key) {
  // A hole counts as nullish here too, so stepping into one is the same type error as stepping
  // into null.
  if (container.IsNullish()) return nullptr;
  if (container.IsObject()) {
    const Value* found = container.AsObject().Find(key);
    return found ? found : &UndefinedValue();
  }
  if (container.IsArray()) {
    const long long index = ArrayIndexOf(key);
    const auto& elements = container.AsArray().elements;
    // A key that is no array index, such as "length", also reads as undefined here.
    if (index < 0 || static_cast<std::size_t>(index) >= elements.size()) return &UndefinedValue();
    const Value& element = elements[static_cast<std::size_t>(index)];
    return element.IsHole() ? &UndefinedValue() : &element;
  }
  return &UndefinedValue();
}

PathLookup Lookup(const Value& root, const PathKeys& keys, std::size_t stepCount) {
  const Value* current = &root;
  for (std::size_t i = 0; i < stepCount; ++i) {
    // `stepCount` must not exceed keys.size(). A nullptr from Step ends the walk with ok false.
    current = Step(*current, keys[i]);
    if (current == nullptr) return {};
  }
  return {true, current};
}

std::optional<PathLookup> LookupPlainPath(const Value& root, std::string_view path) {
  // The key is built in a fixed buffer. Names longer than 64 units return nullopt, so the general
  // reader handles them.
  constexpr std::size_t kMaxKey = 64;
  char16_t key[kMaxKey];
  auto isLetter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
  };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const Value* current = &root;
  std::size_t at = 0;
  bool firstStep = true;
  while (at < path.size()) {
    std::size_t length = 0;
    if (firstStep || path[at] == '.') {
      // A member name: the first step's, or one after ".".
      if (!firstStep) ++at;
      if (at >= path.size() || !isLetter(path[at])) return std::nullopt;
      while (at < path.size() && (isLetter(path[at]) || isDigit(path[at]))) {
        if (length == kMaxKey) return std::nullopt;
        key[length++] = static_cast<char16_t>(path[at++]);
      }
    } else if (path[at] == '[') {
      // An index: "0", or up to nine digits without a leading zero, then "]".
      ++at;
      while (at < path.size() && isDigit(path[at])) {
        if (length == 9) return std::nullopt;
        key[length++] = static_cast<char16_t>(path[at++]);
      }
      // These are the same rules ArrayIndexOf applies. Nine digits stay below 2^32 - 1, so the
      // plain form never needs the range check.
      if (length == 0 || (length > 1 && key[0] == '0')) return std::nullopt;
      if (at >= path.size() || path[at] != ']') return std::nullopt;
      ++at;
    } else {
      return std::nullopt;
    }
    firstStep = false;
    // A step on null or undefined ends the lookup; what follows must still be plain.
    if (current != nullptr) current = Step(*current, StringView(key, length));
  }
  // This also covers an empty string, which never enters the loop.
  if (firstStep) return std::nullopt;  // the empty path
  if (current == nullptr) return PathLookup{};
  return PathLookup{true, current};
}

Value* LookupForChange(Value& root, const PathKeys& keys, std::size_t stepCount) {
  Value* current = &root;
  for (std::size_t i = 0; i < stepCount; ++i) {
    const Value* next = Step(*current, keys[i]);
    // The check compares addresses, so it rejects only missing properties. A member explicitly
    // holding undefined is a real Value and is returned.
    if (next == nullptr || next == &UndefinedValue()) return nullptr;
    // Step hands back an element of `current`, which this function may change.
    current = const_cast<Value*>(next);
  }
  return current;
}

bool Assign(Value& container, StringView key, Value value) {
  if (container.IsObject()) {
    container.AsObject().Set(key, std::move(value));
    return true;
  }
  if (!container.IsArray()) return false;
  const long long index = ArrayIndexOf(key);
  // The limit is 1 << 20 (1048576). Beyond it an assignment would mostly add holes. For example,
  // with two elements and key "4", holes fill slots 2 and 3 and the value goes to 4.
  if (index < 0 || static_cast<std::size_t>(index) >= kMaxArrayIndex) return false;
  auto& elements = container.AsArray().elements;
  const auto at = static_cast<std::size_t>(index);
  while (elements.size() <= at)
    elements.emplace_back(Hole{});
  elements[at] = std::move(value);
  return true;
}

}  // namespace quillane::json
