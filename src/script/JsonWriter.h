#pragma once

// JSON text as the json2 script writes it: no white space, members in order, members whose
// value is undefined left out and such array elements written as null, non-finite numbers as
// null, numbers in the script language's shortest form, and strings with json2's escapes.

#include "script/JsonValue.h"

namespace quillane::json {

// Appends the JSON text of `value`. Writes nothing and returns false for undefined (and a hole),
// which has no JSON text.
bool AppendJson(const Value& value, String& out);

// The script language's conversion of a value to a string: a string as it is, a number in its
// shortest form, "true"/"false", "null"/"undefined", elements joined by "," for an array (null
// and undefined ones empty), "[object Object]" for an object.
String ScriptTextOf(const Value& value);

}  // namespace quillane::json
