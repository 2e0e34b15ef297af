/*
 * Replaces a file's contents all at once. The bytes go into a sibling named after the process,
 * such as "notes.txt.new.412", which is synced, closed and only then renamed over the target. On
 * any failure the sibling is removed and the target is left as it was.
 */
#include <system_error>

#include "platform/Environment.h"
#include "platform/FileReplace.h"
#include "platform/OwnedFile.h"
#include "platform/Utf8Path.h"

namespace quillane::platform {

std::optional<std::string> ReplaceWholeFile(const std::filesystem::path& path,
                                            std::string_view bytes) {
  std::error_code ignored;
  std::filesystem::path fresh = path;
  fresh += ".new." + std::to_string(ProcessNumber());
  const std::string freshName = PathToUtf8(fresh);
  OwnedFile file;
  FileResult failed = file.Open(freshName, OwnedFile::Mode::Replace);
  if (!failed) failed = file.Write(bytes);
  if (!failed) failed = file.Sync();
  // Closed before anything else: Windows removes or renames no file that is open.
  const FileResult closed = file.Close();
  // The first failure is the one reported; a failed close counts only when every step before it
  // worked.
  if (!failed) failed = closed;
  if (failed) {
    std::filesystem::remove(fresh, ignored);
    return "cannot write " + QuotedPath(fresh) + ": " + failed->reason;
  }
  if (const FileResult replaced = RenameOver(freshName, PathToUtf8(path))) {
    std::filesystem::remove(fresh, ignored);
    return "cannot rename " + QuotedPath(fresh) + ": " + replaced->reason;
  }
  return std::nullopt;
}

}  // namespace quillane::platform
