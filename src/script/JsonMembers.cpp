/*
 * Looks up one member of a parsed object and, when it is a string, turns its UTF-16 text into
 * UTF-8.
 */
#include "script/JsonMembers.h"

#include "text/CodePage.h"

namespace quillane::json {

std::optional<std::string> StringMember(const Object& object, std::u16string_view name,
                                        bool& wrong) {
  const Value* value = object.Find(name);
  // An absent or undefined member returns nullopt without touching `wrong`. `wrong` is only ever
  // set, never cleared, so one flag can collect the mismatches of several reads.
  if (value == nullptr || value->IsUndefined()) return std::nullopt;
  if (!value->IsString()) {
    wrong = true;
    return std::nullopt;
  }
  return WideToCodePage(value->AsString(), kCodePageUtf8);
}

}  // namespace quillane::json
