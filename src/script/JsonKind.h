#pragma once

namespace quillane {

// The kinds of value that JsonDocument::KindOf reports and JsonDocument::Reset takes.
// The codes are fixed (callers compare numbers); there is no code 3.
enum class JsonKind : int {
  KindOther = -1,   // any other kind of value, or the path could not be evaluated
  KindAbsent = 0,   // null, or the last member of the path is absent
  KindBoolean = 1,  // true or false
  KindNumber = 2,   // a number
  KindObject = 4,   // an object
  KindArray = 5,    // an array
  KindString = 6,   // a string
};

}  // namespace quillane
