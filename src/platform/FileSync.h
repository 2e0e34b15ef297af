#pragma once

// Forcing a folder's entries onto the disk, so that a finished recording survives a power loss
// right after it was renamed (a file's own data: OwnedFile::Sync).

#include <string_view>

#include "platform/FileResult.h"

namespace quillane::platform {

// Forces the folder's entries (a file made, renamed or removed in it) to the disk, so that a file
// synced there is found under its name after a power loss. Done without a word where the system
// keeps no such thing apart (Windows).
FileResult SyncFolder(std::string_view utf8Folder);

// Forces a file that was written and closed by other code (a library writing by its name) to
// the disk.
FileResult SyncFile(std::string_view utf8Path);

}  // namespace quillane::platform
