#pragma once

// Forcing what was written to a file onto the disk, so that a finished recording survives a
// power loss right after it was renamed.

#include <cstdio>

namespace quillane::platform {

// Writes out the stream's buffer and waits until the system has the file's data on the disk;
// false, with errno set, when either fails.
bool SyncToDisk(std::FILE* file);

}  // namespace quillane::platform
