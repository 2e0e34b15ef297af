#pragma once

// Paths into a document: member names joined by ".", with indexes or quoted names in brackets
// (stream.data[0].sFlvUrl, list[1], o["a b"]). Each step is one property key, as the script
// language names properties: an index is the key "0", "1", ...

#include <optional>
#include <string_view>
#include <vector>

#include "script/JsonValue.h"

namespace quillane::json {

enum class PathJoin {
  // The path follows the document's value after a ".": it must begin with a member name.
  Plain,
  // A path that begins with "[" follows the value directly (an index on the root).
  BracketAware,
};

using PathKeys = std::vector<String>;

// The keys of a path; nullopt for a path that is not understood (the empty path included).
std::optional<PathKeys> ParsePath(StringView path, PathJoin join);

// The property `key` of a value as text, for integer indexes.
String IndexKey(long long index);

// Where a path leads. `ok` false: a step was taken on null or undefined (the script language's
// type error). Otherwise `value` is the value found, undefined when absent.
struct PathLookup {
  bool ok = false;
  const Value* value = nullptr;
};

PathLookup Lookup(const Value& root, const PathKeys& keys, std::size_t stepCount);
inline PathLookup Lookup(const Value& root, const PathKeys& keys) {
  return Lookup(root, keys, keys.size());
}

// The lookup of a plain path, the form a program's paths take ("stream.data[0].sFlvUrl": ASCII
// names joined by ".", and indexes in brackets, decimal without leading zeros), made straight
// from the path's bytes without building its keys. nullopt when the path is not plain: the
// general reader (ParsePath, then Lookup) decides it then, with the same result.
std::optional<PathLookup> LookupPlainPath(const Value& root, std::string_view path);

// The value after `stepCount` steps, for changing it; nullptr when a step finds nothing.
Value* LookupForChange(Value& root, const PathKeys& keys, std::size_t stepCount);

// The property `key` of `container`; undefined when absent (and on strings, numbers and
// booleans, which have no members here); nullptr on null or undefined.
const Value* Step(const Value& container, StringView key);

// Assigns property `key` of `container`: a member of an object (new ones go last), an element
// of an array (growing it with holes, up to kMaxArrayIndex). Anything else is left unchanged
// and gives false.
bool Assign(Value& container, StringView key, Value value);

}  // namespace quillane::json
