#pragma once

// What the web page shows, shared between the watching thread (which changes it) and the
// server's threads (which read it): each room's JSON, the files finished in this run, and the
// events of every change for the open event streams. The watching thread compares the rooms
// with what it showed last, so that each change of a room is one event whatever caused it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "service/JobEvents.h"
#include "service/WatchController.h"
#include "web/RoomJson.h"

namespace quillane {

// The files kept listed, the oldest forgotten first; the events kept for a stream that lags.
inline constexpr std::size_t kMostFinishedFiles = 10'000;
inline constexpr std::size_t kMostPendingEvents = 1'000;

class ServeState {
 public:
  // What a stream sends next: server-sent event text, and the event it is up to.
  struct StreamText {
    std::string text;
    std::uint64_t upTo = 0;
    bool closed = false;  // the server ends: the stream ends
  };

  // The watching thread: the rooms as they are now. Each room that came or changed is a "room"
  // event, each that left a "removed" one.
  void Update(const std::vector<WatchedRoomView>& rooms, const std::string& problem);
  // The watching thread: a service event; a finished part is listed (a "files" event), a part made
  // into MP4 is listed as its MP4.
  void Note(const JobEvent& event);
  // Every stream ends.
  void Close();

  // {"rooms": [ROOM, ...], "problem": ...}
  std::string RoomsJson() const;
  // The room's JSON; nullopt when it is not listed.
  std::optional<std::string> RoomJsonOf(const std::string& room) const;
  // {"room": ROOM, "files": [FILE, ...]}, every file finished for the room in this run.
  std::string FilesJson(const std::string& room) const;
  std::optional<FinishedFile> File(std::uint64_t id) const;

  // A new stream's first text: every room, as a "rooms" event.
  StreamText Begin() const;
  // The events after `after`, waiting up to `wait` for one; empty text when none came. A stream
  // that fell behind the events kept gets every room again.
  StreamText Next(std::uint64_t after, std::chrono::milliseconds wait) const;

 private:
  void Emit(const std::string& name, const std::string& data);
  std::string RoomsJsonLocked() const;
  StreamText SnapshotLocked() const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::pair<std::string, std::string>> rooms_;  // room, its JSON; in the list's order
  std::string problem_;
  std::deque<FinishedFile> files_;
  std::uint64_t lastFileId_ = 0;
  std::deque<std::string> events_;  // the texts of the last events, the newest last
  std::uint64_t lastEvent_ = 0;     // the number of the newest event
  bool closed_ = false;
};

}  // namespace quillane
