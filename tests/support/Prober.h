#pragma once

// What a real prober (ffprobe, from scripts/install-deps.sh) reads in a media file: its format,
// its streams and duration, and on request every packet or every video frame's size.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quillane::support {

struct ProbedPacket {
  std::string kind;  // "video" or "audio"
  double time = 0;   // its decoding time (the FLV tag's timestamp), seconds
  bool key = false;
  double shown = 0;  // its presentation time, seconds
};

struct Probe {
  bool ran = false;  // ffprobe ran and read the file without an error
  std::string format;
  std::vector<std::string> streams;   // their kinds, in order
  double duration = -1;               // seconds; -1 when the prober names none
  std::vector<ProbedPacket> packets;  // with ProbePackets only
};

Probe ProbeFile(const std::filesystem::path& file);
// ProbeFile, and every packet in file order.
Probe ProbePackets(const std::filesystem::path& file);
// What a real decoder (ffmpeg) complains of when it decodes every frame of the file; empty when
// it decodes without a word.
std::string DecodeErrors(const std::filesystem::path& file);
// The width and height of every decoded video frame, in order.
std::vector<std::pair<int, int>> VideoFrameSizes(const std::filesystem::path& file);

}  // namespace quillane::support
