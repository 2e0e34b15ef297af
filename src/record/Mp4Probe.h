#pragma once

// What an MP4 file holds, as its index tells it (read through libavformat's MP4 reader, no
// frame decoded): each track's frame count and length, and whether the index stands before the
// samples, where a player reading the file from its start finds it at once.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillane {

struct Mp4Track {
  std::uint64_t frames = 0;
  std::int64_t length = 0;  // ms, from its first frame's decoding to its last frame's end
};

struct Mp4Contents {
  std::optional<Mp4Track> audio;
  std::optional<Mp4Track> video;
  bool indexFirst = false;  // the moov box comes before the mdat box
};

struct Mp4ProbeResult {
  std::optional<Mp4Contents> contents;
  std::string error;  // when there are none: why
};

Mp4ProbeResult ProbeMp4(const std::filesystem::path& path);

}  // namespace quillane
