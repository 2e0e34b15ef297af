#include "record/RecordingOutput.h"

namespace quillane {

RecordingOutput::RecordingOutput(std::filesystem::path target) : file_(std::move(target)) {}

bool RecordingOutput::WriteHeader(std::string_view header) {
  return file_.Append(header);
}

bool RecordingOutput::WriteTag(const JoinedTag& tag) {
  if (!file_.AppendTag(tag.type, tag.time, tag.data)) return false;
  ++tags_;
  return true;
}

}  // namespace quillane
