#pragma once

// Reading a member of a JSON object that the program's own files keep (the settings, the watch
// list): strings come out as UTF-8.

#include <optional>
#include <string>
#include <string_view>

#include "script/JsonValue.h"

namespace quillane::json {

// The member's string (UTF-8); nullopt when it is absent; sets `wrong` when it is there and no
// string.
std::optional<std::string> StringMember(const Object& object, std::u16string_view name,
                                        bool& wrong);

}  // namespace quillane::json
