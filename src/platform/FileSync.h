#pragma once

// Forcing what was written onto the disk, so that a finished recording survives a power loss
// right after it was renamed.

#include <cstdio>
#include <string_view>

#include "platform/FileResult.h"

namespace quillane::platform {

// Writes out the stream's buffer and waits until the system has the file's data on the disk;
// false, with errno set, when either fails.
bool SyncToDisk(std::FILE* file);

// Forces the folder's entries (a file made, renamed or removed in it) to the disk, so that a file
// synced there is found under its name after a power loss. Done without a word where the system
// keeps no such thing apart (Windows).
FileResult SyncFolder(std::string_view utf8Folder);

}  // namespace quillane::platform
