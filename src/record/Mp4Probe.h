#pragma once

// What an MP4 file holds, as its index tells it, no frame decoded: each track's frame count and
// length, and whether the index stands before the samples, where a player reading the file from
// its start finds it at once. A file with one index is read through libavformat's MP4 reader; a
// file of fragments (moof boxes) by adding up each fragment's runs of samples, one fragment's
// index in memory at a time.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillane {

struct Mp4Track {
  std::uint64_t frames = 0;
  // With one index: from its first frame's decoding to its last frame's end, ms (an edit list
  // places it on the file's time line).
  std::int64_t length = 0;
  // Of fragments: where its last frame ends from the file's 0, ms (the muxer may have let the
  // first frame begin at 0).
  std::int64_t end = 0;
};

struct Mp4Contents {
  std::optional<Mp4Track> audio;
  std::optional<Mp4Track> video;
  bool indexFirst = false;  // the moov box comes before the mdat box
  bool fragments = false;   // the samples are indexed fragment by fragment
};

struct Mp4ProbeResult {
  std::optional<Mp4Contents> contents;
  std::string error;  // when there are none: why
};

Mp4ProbeResult ProbeMp4(const std::filesystem::path& path);

}  // namespace quillane
