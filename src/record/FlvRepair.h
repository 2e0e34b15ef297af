#pragma once

// An FLV file on disk written again as a recording is written: through the same reader, time
// line and output, the file taking the place of the connection. Its times run on, audio and video
// in step, repeated decoder configurations are dropped, every part begins with a key frame and
// carries its length, size and key frames in its onMetaData, cut into parts by the same
// segment options. Where the bytes are broken (garbage in the middle, a tag whose size is wrong),
// the reading goes on at the next place where tags can be read again, as a new connection would;
// a tag cut off at the end is left out. The file read is never written to.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "record/ContinuousFlv.h"
#include "record/RecordingOutput.h"

namespace quillane {

// What was mended.
struct RepairReport {
  int breaksClosed = 0;  // jumps of the stream's clock closed up
  DroppedTags dropped;
  std::uint64_t bytesSkipped = 0;    // unreadable bytes passed over
  int placesSkipped = 0;             // where they were
  std::uint64_t unreadableTail = 0;  // bytes at the end that make no whole tag (one cut off)
  bool hadMetadata = false;          // the file carried an onMetaData of its own
};

struct RepairResult {
  std::optional<std::string> failure;  // nothing could be written: why
  std::vector<std::filesystem::path> files;
  RepairReport report;
};

// Reads `input` and writes what can be read of it into the files `plan` names (a name that is
// taken is never replaced, so neither is the input).
RepairResult RepairFlv(const std::filesystem::path& input, OutputPlan plan);

}  // namespace quillane
