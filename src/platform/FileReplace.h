#pragma once

// Giving a finished file its name: over a file of that name, or only where none is. std::rename
// replaces an existing file on POSIX systems but fails over one on Windows, and neither refuses
// to replace as one step.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileResult.h"

namespace quillane::platform {

// Renames `from` to `to` (UTF-8 names, the same volume), over a file already at `to`. (Not
// "ReplaceFile": windows.h makes that name a macro.)
FileResult RenameOver(std::string_view from, std::string_view to);

// Renames `from` to `to` only if nothing is at `to`, checked and done as one step where the file
// system can: NameTaken when something is.
FileResult RenameWithoutReplacing(std::string_view from, std::string_view to);

// Gives the file at `path` the contents `bytes` as one step: they are written into a name of this
// process's own beside it (PATH.new.PID), forced to the disk, and renamed over it, so that a
// reader finds the old contents or the new, never part of them, and two programs saving at once
// never mix their bytes. nullopt when it worked, else why not, naming the file.
std::optional<std::string> ReplaceWholeFile(const std::filesystem::path& path,
                                            std::string_view bytes);

}  // namespace quillane::platform
