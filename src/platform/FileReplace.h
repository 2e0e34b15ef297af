#pragma once

// Putting a finished file in the place of another: std::rename replaces an existing file on
// POSIX systems but fails over one on Windows.

#include <string>
#include <string_view>

namespace quillane::platform {

struct FileOutcome {
  bool done = false;
  std::string reason;  // when not done: why, for a person
};

// Renames `from` to `to` (UTF-8 names, the same volume), over a file already at `to`. (Not
// "ReplaceFile": windows.h makes that name a macro.)
FileOutcome RenameOver(std::string_view from, std::string_view to);

}  // namespace quillane::platform
