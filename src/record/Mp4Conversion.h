#pragma once

// A finished FLV part made into NAME.mp4 beside it, without re-encoding. The MP4 is written as
// NAME.mp4.part, read back and checked (as many frames in each track as the FLV has, each track's
// length within a frame of the FLV's, the index in front), forced to the disk and only then given
// its name, never over a file that has it; only then is the FLV removed, unless it is to be kept.
// Anything that fails leaves the FLV as it was and no MP4 behind.

#include <filesystem>
#include <optional>
#include <string>

#include "record/Mp4Writer.h"

namespace quillane {

struct Mp4Conversion {
  std::filesystem::path mp4;           // the MP4 made; empty when it failed
  std::optional<std::string> failure;  // why there is none, naming the file
  std::optional<std::string> flvKept;  // the FLV was to be removed and could not be: why
  Mp4Tally tally;                      // what went into it
};

// The most frames an MP4 is made with one index for: an hour and a half of video with its audio,
// whose index takes the muxer some 30 MiB. A longer part is made of fragments, each with its own
// index, so that the memory a conversion takes stays bounded however long the part is.
inline constexpr std::uint64_t kMostFramesInOneIndex = 400'000;

struct Mp4Limits {
  std::uint64_t mostFramesInOneIndex = kMostFramesInOneIndex;
  // The room kept for the index in front; nullopt: as much as the frames counted can need.
  std::optional<std::uint64_t> indexRoom;
};

Mp4Conversion ConvertToMp4(const std::filesystem::path& flv, bool keepFlv,
                           const Mp4Limits& limits = {});

// The name an FLV's MP4 gets: the same name with .mp4 for its extension.
std::filesystem::path Mp4NameFor(const std::filesystem::path& flv);

}  // namespace quillane
