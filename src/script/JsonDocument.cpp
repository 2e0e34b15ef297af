#include "script/JsonDocument.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include "script/JsonLiteralParser.h"
#include "script/JsonNumberText.h"
#include "script/JsonPath.h"
#include "script/JsonValue.h"
#include "script/JsonWriter.h"
#include "text/CodePage.h"
#include "text/TextOps.h"

namespace quillane {
namespace json {

// The value that a document and its clones share.
struct DocumentState {
  Value root{Object()};
};

}  // namespace json

namespace {

using json::LiteralResult;
using json::PathJoin;
using json::PathKeys;
using json::Value;

// The text crossings kept from the automation layer the document once lived behind: every
// text goes in as code page 936 -> UTF-16 and comes out UTF-16 -> code page 936, where a
// character code page 936 cannot hold becomes "?" and the text ends at the first U+0000.
json::String ToWide(const Text& text) {
  return GbkToWide(text);
}
Text ToText(json::StringView wide) {
  return WideToCodePage(wide, kCodePage936);
}

Text JsonTextOf(const Value& value) {
  json::String out;
  if (!json::AppendJson(value, out)) return {};
  return ToText(out);
}

// A value read as text: a string as it is, null and absent values as the empty text, anything
// else in the script language's own conversion.
Text PlainTextOf(const Value& value) {
  if (value.IsNullish()) return {};
  if (value.IsString()) return ToText(value.AsString());
  return ToText(json::ScriptTextOf(value));
}

LiteralResult ParseText(const Text& text) {
  if (text.size() > json::kMaxTextBytes) return {};
  // The UTF-16 form lives only while it is parsed: a buffer that is written, never cleared first.
  const auto wide = std::make_unique_for_overwrite<char16_t[]>(text.size());
  const std::size_t units = GbkToWideInto(text, wide.get());
  return json::ParseLiteral(json::StringView(wide.get(), units));
}

// The value a changing operation stores: the string as it is, or the literal the text holds.
// nullopt: the text is no literal, so nothing changes. `emptyAsUndefined` false: empty text
// (white space and comments) is no value either.
struct NewValue {
  Value value;
  int depth = 0;
  bool empty = false;  // the text held no literal at all: the value is undefined
};
std::optional<NewValue> ValueFrom(const Text& text, bool isExpression, bool emptyAsUndefined) {
  if (!isExpression) return NewValue{Value(ToWide(text)), 0, false};
  LiteralResult parsed = ParseText(text);
  if (parsed.outcome == LiteralResult::Outcome::Invalid) return std::nullopt;
  if (parsed.outcome == LiteralResult::Outcome::Empty && !emptyAsUndefined) return std::nullopt;
  return NewValue{std::move(parsed.value), parsed.depth,
                  parsed.outcome == LiteralResult::Outcome::Empty};
}

// A string read as a number: optional blanks, a decimal number, optional blanks; else 0.
double NumberFromString(const json::String& text) {
  std::string ascii;
  for (char16_t c : text) {
    if (c >= 0x80) return 0;
    ascii.push_back(static_cast<char>(c));
  }
  std::size_t first = ascii.find_first_not_of(" \t");
  std::size_t last = ascii.find_last_not_of(" \t");
  if (first == std::string::npos) return 0;
  std::string_view number(ascii.data() + first, last - first + 1);
  bool negative = false;
  if (number.front() == '+' || number.front() == '-') {
    negative = number.front() == '-';
    number.remove_prefix(1);
  }
  if (number.empty() ||
      !((number.front() >= '0' && number.front() <= '9') || number.front() == '.'))
    return 0;
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return 0;
  return negative ? -value : value;
}

// Assigns the value at a path (plain joining), keeping the document within the nesting limit.
void AssignAtPath(Value& root, const Text& path, NewValue newValue) {
  const std::optional<PathKeys> keys = json::ParsePath(ToWide(path), PathJoin::Plain);
  if (!keys) return;
  Value* parent = json::LookupForChange(root, *keys, keys->size() - 1);
  if (parent == nullptr) return;
  // The parent sits at nesting keys->size(); the new value's containers go below it.
  if (static_cast<int>(keys->size()) + newValue.depth > json::kMaxNestingDepth) return;
  json::Assign(*parent, keys->back(), std::move(newValue.value));
}

// The value at a path, or nullopt for a path that cannot be evaluated. An empty path is the
// root only where `emptyIsRoot`; elsewhere it is an error, as a path is joined after a ".".
std::optional<const Value*> Find(const Value& root, const Text& path, PathJoin join,
                                 bool emptyIsRoot) {
  if (path.empty()) {
    if (emptyIsRoot) return &root;
    return std::nullopt;
  }
  // A path that begins with "[" takes the general reader, which knows how it joins.
  std::optional<json::PathLookup> plain;
  if (path.front() != '[') plain = json::LookupPlainPath(root, path);
  json::PathLookup found;
  if (plain) {
    found = *plain;
  } else {
    const std::optional<PathKeys> keys = json::ParsePath(ToWide(path), join);
    if (!keys) return std::nullopt;
    found = json::Lookup(root, *keys);
  }
  if (!found.ok) return std::nullopt;
  return found.value;
}

}  // namespace

JsonDocument::JsonDocument() {
  Init();
}
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&& other)
    : state_(std::move(other.state_)), parseProblem_(other.parseProblem_) {
  other.Init();
  other.parseProblem_ = JsonParseProblem::None;
}
JsonDocument& JsonDocument::operator=(JsonDocument&& other) {
  if (this != &other) {
    state_ = std::move(other.state_);
    parseProblem_ = other.parseProblem_;
    other.Init();
    other.parseProblem_ = JsonParseProblem::None;
  }
  return *this;
}
JsonDocument::JsonDocument(std::shared_ptr<json::DocumentState> state) : state_(std::move(state)) {}

JsonDocument JsonDocument::Clone() const {
  return JsonDocument(state_);
}

void JsonDocument::Init() {
  state_ = std::make_shared<json::DocumentState>();
}

bool JsonDocument::Parse(const Text& text) {
  // A value of its own: clones keep the old one, and a failure forgets the old one too.
  state_ = std::make_shared<json::DocumentState>();
  LiteralResult parsed = ParseText(text);
  parseProblem_ = JsonParseProblem::NoValue;
  switch (parsed.outcome) {
    case LiteralResult::Outcome::Invalid:
      state_->root = Value(json::Null{});
      if (text.size() > json::kMaxTextBytes) parseProblem_ = JsonParseProblem::TooLong;
      if (parsed.tooDeep) parseProblem_ = JsonParseProblem::TooDeep;
      return false;
    case LiteralResult::Outcome::Empty:
      state_->root = Value();
      return false;
    case LiteralResult::Outcome::Parsed:
      state_->root = std::move(parsed.value);
      if (state_->root.IsNullish()) return false;
      parseProblem_ = JsonParseProblem::None;
      return true;
  }
  return false;
}

Text JsonDocument::ToJson() const {
  return JsonTextOf(state_->root);
}

void JsonDocument::SetProperty(const Text& key, const Text& value, bool isExpression) {
  const Text& source = isExpression && value.empty() ? Text("{}") : value;
  std::optional<NewValue> newValue = ValueFrom(source, isExpression, true);
  if (newValue) AssignAtPath(state_->root, key, std::move(*newValue));
}

void JsonDocument::SetPropertyJson(const Text& key, const Text& json) {
  std::optional<NewValue> newValue = ValueFrom(json, true, true);
  if (newValue) AssignAtPath(state_->root, key, std::move(*newValue));
}

void JsonDocument::SetPropertyNumber(const Text& key, double number) {
  // The number goes through its 13-digit text; "nan" and "inf" are no literals.
  std::optional<NewValue> newValue = ValueFrom(text::RealToText(number), true, false);
  if (newValue) AssignAtPath(state_->root, key, std::move(*newValue));
}

double JsonDocument::GetNumber(const Text& path) const {
  const std::optional<const Value*> found = Find(state_->root, path, PathJoin::Plain, false);
  if (!found) return 0;
  const Value& value = **found;
  if (value.IsNumber()) return value.AsNumber();
  if (value.IsString()) return NumberFromString(value.AsString());
  // A boolean reads as a number the way the script host's variants convert it: true is -1.
  if (value.IsBoolean()) return value.AsBoolean() ? -1 : 0;
  return 0;
}

Text JsonDocument::GetPropertyJson(const Text& key) const {
  const std::optional<const Value*> found = Find(state_->root, key, PathJoin::Plain, false);
  return found ? JsonTextOf(**found) : Text();
}

Text JsonDocument::GetText(const Text& path, bool asJson) const {
  const std::optional<const Value*> found = Find(state_->root, path, PathJoin::BracketAware, false);
  if (!found) return {};
  const Value& value = **found;
  if (asJson) return JsonTextOf(value);
  // A number reached by member name reads as "%.13g"; one reached through a leading "[" in the
  // script language's own form.
  if (value.IsNumber() && path.front() != '[') return text::RealToText(value.AsNumber());
  return PlainTextOf(value);
}

JsonDocument JsonDocument::GetObject(const Text& path) const {
  JsonDocument copy;
  copy.Parse(GetText(path, true));
  return copy;
}

int JsonDocument::Count(const Text& path) const {
  const std::optional<const Value*> found = Find(state_->root, path, PathJoin::BracketAware, true);
  if (!found) return 0;
  const Value& value = **found;
  if (value.IsNullish()) return -2;
  if (value.IsObject()) return static_cast<int>(value.AsObject().Members().size());
  if (value.IsArray()) {
    int present = 0;
    for (const Value& element : value.AsArray().elements)
      if (!element.IsHole()) ++present;
    return present;
  }
  return 1;
}

void JsonDocument::Append(const Text& value, const Text& path, bool isExpression) {
  std::optional<NewValue> element = ValueFrom(value, isExpression, true);
  if (!element) return;
  Value* target = &state_->root;
  int depth = 1;  // nesting of the target array
  if (!path.empty()) {
    const std::optional<PathKeys> keys = json::ParsePath(ToWide(path), PathJoin::Plain);
    if (!keys) return;
    Value* parent = json::LookupForChange(state_->root, *keys, keys->size() - 1);
    if (parent == nullptr || !(parent->IsObject() || parent->IsArray())) return;
    depth = static_cast<int>(keys->size()) + 1;
    if (depth + element->depth > json::kMaxNestingDepth) return;
    const Value* current = json::Step(*parent, keys->back());
    if (!current->IsArray() && !json::Assign(*parent, keys->back(), Value(json::Array()))) return;
    target = json::LookupForChange(*parent, PathKeys{keys->back()}, 1);
  }
  if (depth + element->depth > json::kMaxNestingDepth) return;
  if (!target->IsArray()) *target = Value(json::Array());
  // An empty expression pushes nothing, but the target has still become an array.
  if (!element->empty) target->AsArray().elements.push_back(std::move(element->value));
}

JsonDocument JsonDocument::GetElementObject(int index, const Text& path) const {
  JsonDocument copy;
  copy.Parse(GetElementText(index, path, true));
  return copy;
}

Text JsonDocument::GetElementText(int index, const Text& path, bool asJson) const {
  const std::optional<const Value*> found = Find(state_->root, path, PathJoin::Plain, true);
  if (!found) return {};
  const Value* element = json::Step(**found, json::IndexKey(index));
  if (element == nullptr) return {};
  return asJson ? JsonTextOf(*element) : PlainTextOf(*element);
}

void JsonDocument::SetElement(int index, const Text& value, bool isExpression) {
  std::optional<NewValue> newValue = ValueFrom(value, isExpression, false);
  if (!newValue || 1 + newValue->depth > json::kMaxNestingDepth) return;
  json::Assign(state_->root, json::IndexKey(index), std::move(newValue->value));
}

void JsonDocument::RemoveElement(int index) {
  Value& root = state_->root;
  if (!root.IsArray()) return;
  auto& elements = root.AsArray().elements;
  const auto size = static_cast<long long>(elements.size());
  long long start = index < 0 ? size + index : index;
  if (start < 0) start = 0;
  if (start >= size) return;
  elements.erase(elements.begin() + start);
}

void JsonDocument::RemoveAtPath(const Text& path) {
  // prefix[n]: only the first bracket counts, and a missing number means 0.
  const int open = text::Find(path, "[");
  if (open < 1) return;
  const Text prefix = text::Left(path, open - 1);
  const int close = text::Find(path, "]", open + 1);
  const Text indexText = close < 1 ? Text() : text::Middle(path, open + 1, close - open - 1);
  if (prefix.empty()) return;
  const std::optional<PathKeys> keys = json::ParsePath(ToWide(prefix), PathJoin::Plain);
  if (!keys) return;
  Value* array = json::LookupForChange(state_->root, *keys, keys->size());
  if (array == nullptr || !array->IsArray()) return;
  auto& elements = array->AsArray().elements;
  const auto size = static_cast<long long>(elements.size());
  const int index = text::ToInteger(indexText);
  long long start = index < 0 ? size + index : index;
  if (start < 0) start = 0;
  if (start >= size) return;
  elements.erase(elements.begin() + start);
}

void JsonDocument::Reset(JsonKind kind) {
  if (kind == JsonKind::KindAbsent || kind == JsonKind::KindObject) {
    state_->root = Value(json::Object());
  } else if (kind == JsonKind::KindArray) {
    state_->root = Value(json::Array());
  }
}

void JsonDocument::SetRoot(const Text& value, bool isExpression) {
  std::optional<NewValue> newValue = ValueFrom(value, isExpression, false);
  if (newValue) state_->root = std::move(newValue->value);
}

bool JsonDocument::Has(const Text& path) const {
  const std::optional<const Value*> found = Find(state_->root, path, PathJoin::Plain, false);
  return found && !(*found)->IsNullish();
}

int JsonDocument::KeyNames(std::vector<Text>& names, const Text& path) const {
  names.clear();
  const std::optional<const Value*> found = Find(state_->root, path, PathJoin::BracketAware, true);
  if (!found) return 0;
  const Value& value = **found;
  if (value.IsObject()) {
    for (const json::Member& member : value.AsObject().Members())
      names.push_back(ToText(member.name.View()));
  } else if (value.IsArray()) {
    const auto& elements = value.AsArray().elements;
    for (std::size_t i = 0; i < elements.size(); ++i)
      if (!elements[i].IsHole()) names.push_back(text::IntegerToText(static_cast<long long>(i)));
  }
  return static_cast<int>(names.size());
}

JsonKind JsonDocument::KindOf(const Text& path) const {
  const std::optional<const Value*> found = Find(state_->root, path, PathJoin::Plain, true);
  if (!found) return JsonKind::KindOther;
  const Value& value = **found;
  if (value.IsNullish()) return JsonKind::KindAbsent;
  if (value.IsBoolean()) return JsonKind::KindBoolean;
  if (value.IsNumber()) return JsonKind::KindNumber;
  if (value.IsString()) return JsonKind::KindString;
  if (value.IsArray()) return JsonKind::KindArray;
  return JsonKind::KindObject;
}

void JsonDocument::Clear() {
  state_->root = Value(json::Object());
}

}  // namespace quillane
