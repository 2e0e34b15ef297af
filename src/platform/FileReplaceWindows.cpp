#include "platform/FileReplace.h"
#include "platform/WideText.h"

namespace quillane::platform {

FileOutcome RenameOver(std::string_view from, std::string_view to) {
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {true, {}};
  }
  return {false, SystemErrorText(GetLastError())};
}

}  // namespace quillane::platform
