#pragma once

// Watches rooms and records each one the moment it goes live. Every room has a thread of its
// own: it looks the room up every interval (the rooms' first lookups a moment apart, every later
// one shortened or lengthened at random by up to a tenth, so that many rooms are not asked at
// once), and when the room is live records it with the recorder's reconnects and segments,
// into files named by the template; when the broadcast ends it goes back to watching. One room
// is never asked twice at once. What happens goes to the reports, from the rooms' threads.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http/ConnectionSettings.h"
#include "record/Recorder.h"

namespace quillane {

enum class WatchState {
  Waiting,       // watching: the room is not live
  Recording,     // live, and being recorded
  Reconnecting,  // live, and its stream is being sought again
  Stopped,       // no longer watched
  ReadFailed,    // its page could not be read at the last lookup
};

struct WatchEntry {
  std::string room;     // UTF-8, as the user gave it
  std::string quality;  // UTF-8; empty: the first row

  bool operator==(const WatchEntry&) const = default;
};

// A room's state changed.
struct WatchChange {
  std::string room;
  WatchState state = WatchState::Waiting;
  // ReadFailed: why; Reconnecting: why the stream was lost; Waiting after a recording: why the
  // recording ended.
  std::string detail;
  std::filesystem::path file;  // Recording and Reconnecting: the file being written
};

// How a room's recording goes, a few times a second at most.
struct WatchProgress {
  std::string room;
  std::filesystem::path file;
  RecordingProgress progress;
};

struct WatchPlan {
  ConnectionSettings settings;
  std::string nameTemplate = "{room}/{room}-{date}-{time}.flv";
  std::chrono::milliseconds interval{60'000};
  std::optional<std::chrono::milliseconds> segmentTime;
  std::optional<std::uint64_t> segmentSize;
  RecordingOptions recording;  // its duration is not used: a broadcast is kept whole
};

class Watcher {
 public:
  struct Reports {
    std::function<void(const WatchChange&)> change;
    std::function<void(const WatchProgress&)> progress;
  };

  // The shortest interval between two lookups of a room that a user may ask for; the watcher
  // itself takes any (tests use shorter ones).
  static constexpr std::chrono::seconds kShortestInterval{10};

  Watcher(WatchPlan plan, Reports reports);
  ~Watcher();  // StopAll()
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Starts watching the room; false when it is watched already.
  bool Watch(const WatchEntry& entry);
  // Ends the room's recording cleanly and stops watching it; it reports Stopped. Watch() starts
  // it again.
  void Stop(const std::string& room);
  // Ends every recording cleanly and stops watching every room; returns when all have ended.
  void StopAll();

 private:
  class RoomWatch;

  WatchPlan plan_;
  Reports reports_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<RoomWatch>> rooms_;
};

}  // namespace quillane
