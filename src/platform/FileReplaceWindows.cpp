/*
 * Renames through MoveFileExW, with or without replacing a file at the target, writing the move
 * through to the disk before returning.
 */
#include "platform/FileReplace.h"
#include "platform/SystemFileFailure.h"
#include "platform/WideText.h"

namespace quillane::platform {

FileResult RenameOver(std::string_view from, std::string_view to) {
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::nullopt;
  }
  return LastFileFailure();
}

FileResult RenameWithoutReplacing(std::string_view from, std::string_view to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    return std::nullopt;
  }
  return LastFileFailure();
}

}  // namespace quillane::platform
