/*
 * Turns a FileNotice into an English sentence, quoting the file's path as UTF-8.
 */
#include "record/RecordingEvents.h"

#include "platform/Utf8Path.h"

namespace quillane {

std::string FileNoticeText(const FileNotice& notice) {
  const std::string file = "\"" + platform::PathToUtf8(notice.file) + "\"";
  switch (notice.kind) {
    case FileNotice::Kind::Restored:
      return "the recording's file was removed or moved; it is written again as " + file +
             " from what was recorded";
    case FileNotice::Kind::KeptAsPart:
      return "the recording is kept as " + file + ": it could not be renamed (" + notice.reason +
             ")";
  }
  // A Kind value outside the enum gives an empty text.
  return {};
}

}  // namespace quillane
