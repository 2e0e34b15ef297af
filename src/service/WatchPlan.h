#pragma once

// What a watch is given: the room with its quality, and how its recordings are made.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "record/Recorder.h"

namespace quillane {

struct WatchEntry {
  std::string room;     // UTF-8, as the user gave it
  std::string quality;  // UTF-8; empty: the first row

  bool operator==(const WatchEntry&) const = default;
};

// What is done with each finished part besides keeping it.
struct PartConversion {
  bool mp4 = false;      // made into NAME.mp4 beside it
  bool keepFlv = false;  // the FLV stays beside its MP4
};

struct WatchPlan {
  std::string nameTemplate = "{room}/{room}-{date}-{time}.flv";
  std::chrono::milliseconds interval{60'000};
  // After a broadcast ends (the room read offline, or its recording ended): the room is looked
  // at again this long after the end, each in turn, before the interval takes over again, so
  // that a streamer's short drop costs seconds.
  std::vector<std::chrono::milliseconds> comebackLooks{
      std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(20),
      std::chrono::seconds(30)};
  // A look that fails waits twice as long as the one before (from twice the interval), up to
  // this; a server's Retry-After longer than that is waited for in full.
  std::chrono::milliseconds longestBackoff{10 * 60'000};
  std::optional<std::chrono::milliseconds> segmentTime;
  std::optional<std::uint64_t> segmentSize;
  RecordingOptions recording;  // its duration is not used: a broadcast is kept whole
  PartConversion conversion;
  // Where the rooms' locks are kept (beside the saved list), so that a room is recorded by one
  // program at a time on the machine; nullopt: no lock is taken.
  std::optional<std::filesystem::path> roomLocks;
};

// The shortest interval between two lookups of a room that a user may ask for; the service
// itself takes any (tests use shorter ones).
inline constexpr std::chrono::seconds kShortestWatchInterval{10};

}  // namespace quillane
