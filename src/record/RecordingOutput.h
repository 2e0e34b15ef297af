#pragma once

// Where a recording's continuous stream goes: the file, written as NAME.part and renamed when
// the recording ends.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "record/ContinuousFlv.h"
#include "record/RecordingFile.h"

namespace quillane {

class RecordingOutput {
 public:
  // Opens TARGET.part; check Good().
  explicit RecordingOutput(std::filesystem::path target);

  bool Good() const { return file_.Good(); }
  // Why a write, the opening, or the renaming failed, naming the file.
  const std::string& Error() const { return file_.Error(); }

  bool WriteHeader(std::string_view header);
  bool WriteTag(const JoinedTag& tag);

  std::uint64_t Bytes() const { return file_.Size(); }
  // Whether a tag has been written (a header alone is no recording).
  bool HasTags() const { return tags_ > 0; }
  const std::filesystem::path& Target() const { return file_.Target(); }

  // Finishes the file under its name: true when it is there. Discard() when nothing was written.
  bool Finish() { return file_.Finish(); }
  void Discard() { file_.Discard(); }

 private:
  RecordingFile file_;
  std::uint64_t tags_ = 0;
};

}  // namespace quillane
