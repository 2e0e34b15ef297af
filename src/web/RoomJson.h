#pragma once

// The web page's JSON of a watched room and of a finished file: UTF-8, the room's state in the
// window's own words.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "service/WatchController.h"

namespace quillane {

// A file a watch finished in this run: the only files the page offers to download.
struct FinishedFile {
  std::uint64_t id = 0;  // its number in the download address, from 1
  std::string room;
  std::filesystem::path path;
  std::uint64_t bytes = 0;
  std::chrono::milliseconds length{0};
};

// {"room": ..., "quality": ..., "state": "recording", "stateText": "录制中", "detail": ...,
//  "file": FULL PATH, "fileName": ..., "bytes": N, "streamSeconds": S, "bitrate": BITS PER
//  SECOND, "reconnections": N, "converting": BOOL}
std::string RoomJson(const WatchedRoomView& room);

// {"id": N, "name": ..., "bytes": N, "seconds": S, "url": "/files/N/NAME"}
std::string FileJson(const FinishedFile& file);

// The state's name in the API: "waiting", "connecting", "recording", ...
const char* StateName(JobState state);

// Seconds with tenths, "12.3", from milliseconds (no locale's decimal comma).
std::string SecondsNumber(std::chrono::milliseconds time);

// The name's bytes as a URL path segment: every byte but unreserved ones percent-encoded.
std::string PercentEncoded(std::string_view text);

}  // namespace quillane
