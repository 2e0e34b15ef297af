#pragma once

// A file the user picks, repaired as a recording is written (record/FlvRepair) and, when asked,
// each of its parts made into MP4 as a recording's parts are. One call, on the caller's thread:
// the console runs it in turn, the window on a worker.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "record/FlvRepair.h"
#include "service/JobEvents.h"
#include "service/WatchPlan.h"

namespace quillane {

struct RepairRequest {
  std::filesystem::path input;
  // The mended file's name (a template as a recording's, UTF-8); empty: RepairedName(input).
  std::string output;
  std::optional<std::chrono::milliseconds> segmentTime;
  std::optional<std::uint64_t> segmentSize;
  PartConversion conversion;
};

struct RepairOutcome {
  std::optional<std::string> failure;  // nothing was written: why
  RepairReport report;
  std::vector<std::filesystem::path> files;  // the files made, MP4 where one was made
  std::vector<ConversionEnded> conversions;  // with --mp4: each part's
};

// "show.flv" -> "show.repaired.flv", beside it.
std::filesystem::path RepairedName(const std::filesystem::path& input);

RepairOutcome RepairFile(const RepairRequest& request);

}  // namespace quillane
