#pragma once

// One JSON value queried and changed by path. Texts in and out are code page 936; inside, strings
// are UTF-16 and numbers doubles, so every text crosses code page 936 -> UTF-16 on the way in and
// UTF-16 -> code page 936 on the way out ("?" for what code page 936 cannot hold, a result ends
// at its first U+0000).
//
// Paths: member names joined by "." with indexes (or quoted names) in brackets, such as
// stream.data[0].gameStreamInfoList[3].sFlvUrl. GetText, GetObject, Count and KeyNames also take
// a path that begins with "[" (an index on the root); every other operation needs a path that
// begins with a member name. A path that cannot be evaluated gives the failure value of the
// result: the empty text, 0, false, or no change.
//
// Parse reads JSON and the literal forms of the script language that pages embed (unquoted
// member names, single-quoted strings, hexadecimal and legacy octal numbers, signs, comments,
// trailing commas, array holes, undefined, NaN, Infinity). It never runs code.

#include <memory>
#include <vector>

#include "script/JsonKind.h"
#include "script/JsonLimits.h"
#include "text/Text.h"

namespace quillane {

namespace json {
struct DocumentState;
}

// The operations keep the order of the document's method table: Release (the destructor),
// Clone, Init, Parse, ToJson, SetProperty, SetPropertyJson, SetPropertyNumber, GetNumber,
// GetPropertyJson, GetText, GetObject, Count, Append, GetElementObject, GetElementText,
// SetElement, RemoveElement, RemoveAtPath, Reset, SetRoot, Has, KeyNames, KindOf, Clear.
class JsonDocument {
 public:
  // An empty object.
  JsonDocument();
  // Release: a clone that shares the value keeps it alive.
  virtual ~JsonDocument();
  // Moving leaves the source a document of its own again: an empty object.
  JsonDocument(JsonDocument&& other);
  JsonDocument& operator=(JsonDocument&& other);
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  // A second reference to the same value: a change through one shows through the other, until
  // Parse or Init gives one of them a value of its own.
  virtual JsonDocument Clone() const;
  // Starts over with a value of its own: an empty object.
  virtual void Init();
  // Replaces the value with the one the text holds. False (the value null) for text that is not
  // a literal, nests deeper than json::kMaxNestingDepth or is longer than json::kMaxTextBytes;
  // false also for the literals null and undefined and for empty text (the value undefined).
  virtual bool Parse(const Text& text);
  // The whole value as JSON; the empty text when the value is undefined.
  virtual Text ToJson() const;
  // Sets member `key` to the string `value` as it is, or, with isExpression, to the literal that
  // `value` holds (empty: an empty object).
  virtual void SetProperty(const Text& key, const Text& value, bool isExpression = false);
  // Sets member `key` to the literal that `json` holds (empty: undefined).
  virtual void SetPropertyJson(const Text& key, const Text& json);
  // Sets member `key` to the number, rounded to 13 significant digits; NaN and infinities: no
  // change.
  virtual void SetPropertyNumber(const Text& key, double number);
  // The value at the path as a number: a string of digits converts, anything else gives 0.
  virtual double GetNumber(const Text& path) const;
  // The value at the path as JSON; the empty text when it is absent.
  virtual Text GetPropertyJson(const Text& key) const;
  // The value at the path: a number as printf "%.13g", a string as it is, the empty text for an
  // absent value, null, the empty path and any error. With asJson the value's JSON text.
  virtual Text GetText(const Text& path, bool asJson = false) const;
  // A new document holding a copy of the value at the path (through its JSON text).
  virtual JsonDocument GetObject(const Text& path) const;
  // Elements of an array or members of an object; 1 for a string, number or boolean; -2 for
  // null or an absent last member; 0 when the path cannot be evaluated.
  virtual int Count(const Text& path = {}) const;
  // Pushes the string `value` (or, with isExpression, the literal it holds; empty: nothing) onto
  // the array at the path, which first becomes an empty array when it is not one.
  virtual void Append(const Text& value, const Text& path = {}, bool isExpression = false);
  // A new document holding a copy of element `index` of the value at the path.
  virtual JsonDocument GetElementObject(int index, const Text& path = {}) const;
  // Element `index` of the value at the path as text, or with asJson as JSON.
  virtual Text GetElementText(int index, const Text& path = {}, bool asJson = false) const;
  // Sets element (or member) `index` of the value to the string `value` or the literal it holds.
  virtual void SetElement(int index, const Text& value, bool isExpression = false);
  // Removes element `index` of the array value (a negative index counts from the end).
  virtual void RemoveElement(int index);
  // Removes element n of the array at `prefix`, for a path prefix[n].
  virtual void RemoveAtPath(const Text& path);
  // KindAbsent and KindObject: an empty object; KindArray: an empty array; others: no change.
  virtual void Reset(JsonKind kind);
  // Replaces the whole value with the string `value` or the literal it holds.
  virtual void SetRoot(const Text& value, bool isExpression = false);
  // True when the value at the path is neither null nor absent.
  virtual bool Has(const Text& path) const;
  // The own member names (or present indexes) of the value at the path, in order; `names` is
  // replaced. Returns their number.
  virtual int KeyNames(std::vector<Text>& names, const Text& path = {}) const;
  virtual JsonKind KindOf(const Text& path = {}) const;
  // The value becomes an empty object.
  virtual void Clear();

  // Why the last Parse of this document gave false, so that a reader can name the limit a text
  // passed instead of calling it unreadable.
  JsonParseProblem LastParseProblem() const { return parseProblem_; }

 private:
  explicit JsonDocument(std::shared_ptr<json::DocumentState> state);
  std::shared_ptr<json::DocumentState> state_;
  JsonParseProblem parseProblem_ = JsonParseProblem::None;
};

}  // namespace quillane
