#include "platform/FileOpen.h"
#include "platform/WideText.h"

namespace quillane::platform {

File OpenFile(std::string_view utf8Path, const char* mode) {
  return File(_wfopen(Widen(utf8Path).c_str(), Widen(mode).c_str()));
}

}  // namespace quillane::platform
