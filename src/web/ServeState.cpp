/*
 * Keeps the page's shared view under one mutex. Update and Note, called from the watching thread,
 * change each room's JSON and the list of finished files. They append numbered server-sent event
 * texts to a bounded queue and wake waiting streams through the condition variable; every read
 * method copies out under the same lock. A stream starts with Begin, which gives every room as one
 * "rooms" event and the number of the newest event. It then calls Next with the number it reached
 * and gets the events after it, or a fresh snapshot once the queue has dropped some of them. Close
 * makes every Next return closed.
 */
#include "web/ServeState.h"

#include <algorithm>
#include <system_error>

#include "platform/Utf8Path.h"
#include "text/JsonString.h"

namespace quillane {
namespace {

std::string EventText(const std::string& name, const std::string& data) {
  return "event: " + name + "\ndata: " + data + "\n\n";
}

}  // namespace

// The caller holds mutex_. lastEvent_ counts every event ever made, while events_ keeps only the
// last kMostPendingEvents, so event n sits at index n - (lastEvent_ - size + 1).
void ServeState::Emit(const std::string& name, const std::string& data) {
  events_.push_back(EventText(name, data));
  ++lastEvent_;
  if (events_.size() > kMostPendingEvents) events_.pop_front();
}

void ServeState::Update(const std::vector<WatchedRoomView>& rooms, const std::string& problem) {
  std::vector<std::pair<std::string, std::string>> now;
  now.reserve(rooms.size());
  // The JSON is built before the lock is taken, so that work stays out of the locked section.
  for (const WatchedRoomView& room : rooms)
    now.emplace_back(room.entry.room, RoomJson(room));
  const std::lock_guard lock(mutex_);
  const std::uint64_t before = lastEvent_;
  const auto named = [](const std::string& room) {
    return
        [&room](const std::pair<std::string, std::string>& entry) { return entry.first == room; };
  };
  // Rooms that left are reported first. Then a room gets an event only when it is new or its JSON
  // differs: if [a, b] was shown and [b, c] comes with b unchanged, the events are "removed" a and
  // "room" c only.
  for (const auto& shown : rooms_) {
    if (std::none_of(now.begin(), now.end(), named(shown.first))) {
      Emit("removed", "{\"room\":" + JsonString(shown.first) + "}");
    }
  }
  for (const auto& room : now) {
    const auto was = std::find_if(rooms_.begin(), rooms_.end(), named(room.first));
    if (was == rooms_.end() || was->second != room.second) Emit("room", room.second);
  }
  // The stored list takes the new order.
  rooms_ = std::move(now);
  // A problem with the saved list is shown above the rooms: every room again with it.
  if (problem != problem_) {
    problem_ = problem;
    Emit("rooms", RoomsJsonLocked());
  }
  // Waiting streams are woken only when some event was emitted.
  if (lastEvent_ != before) changed_.notify_all();
}

void ServeState::Note(const JobEvent& event) {
  const std::lock_guard lock(mutex_);
  if (const auto* recording = std::get_if<RecordingEvent>(&event.what)) {
    const auto* part = std::get_if<PartFinished>(recording);
    // Of the recording events, only a finished part is listed; any other returns without an event.
    if (part == nullptr) return;
    // The id is incremented first, so ids start at 1, and one is never given twice even after the
    // oldest files are dropped.
    files_.push_back({++lastFileId_, event.room, part->file, part->size, part->length});
    if (files_.size() > kMostFinishedFiles) files_.pop_front();
  } else if (const auto* converted = std::get_if<ConversionEnded>(&event.what)) {
    // A failed conversion leaves the FLV listed as it was.
    if (converted->failure) return;
    const auto found = std::find_if(files_.begin(), files_.end(), [&](const FinishedFile& file) {
      return file.path == converted->flv;
    });
    if (found == files_.end()) return;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(converted->mp4, error);
    // The FLV stays listed when it is kept beside its MP4.
    FinishedFile mp4 = *found;
    mp4.path = converted->mp4;
    // When the MP4's size cannot be read, it keeps the FLV's byte count.
    if (!error) mp4.bytes = size;
    // While the FLV is still on disk, the MP4 is listed beside it under a new id. Otherwise the
    // MP4 takes over the FLV's entry and its id.
    if (converted->flvKept || std::filesystem::exists(converted->flv, error)) {
      mp4.id = ++lastFileId_;
      files_.push_back(mp4);
    } else {
      *found = mp4;
    }
  } else {
    return;
  }
  // The event names only the room, not the file.
  Emit("files", "{\"room\":" + JsonString(event.room) + "}");
  changed_.notify_all();
}

void ServeState::Close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

// The caller holds mutex_.
std::string ServeState::RoomsJsonLocked() const {
  std::string json = "{\"rooms\":[";
  for (std::size_t i = 0; i < rooms_.size(); ++i)
    json += (i ? "," : "") + rooms_[i].second;
  return json + "],\"problem\":" + JsonString(problem_) + "}";
}

std::string ServeState::RoomsJson() const {
  const std::lock_guard lock(mutex_);
  return RoomsJsonLocked();
}

std::optional<std::string> ServeState::RoomJsonOf(const std::string& room) const {
  const std::lock_guard lock(mutex_);
  for (const auto& [name, json] : rooms_) {
    if (name == room) return json;
  }
  return std::nullopt;
}

std::string ServeState::FilesJson(const std::string& room) const {
  const std::lock_guard lock(mutex_);
  std::string json = "{\"room\":" + JsonString(room) + ",\"files\":[";
  bool first = true;
  for (const FinishedFile& file : files_) {
    if (file.room != room) continue;
    json += (first ? "" : ",") + FileJson(file);
    first = false;
  }
  return json + "]}";
}

std::optional<FinishedFile> ServeState::File(std::uint64_t id) const {
  const std::lock_guard lock(mutex_);
  for (const FinishedFile& file : files_) {
    if (file.id == id) return file;
  }
  return std::nullopt;
}

ServeState::StreamText ServeState::SnapshotLocked() const {
  return {EventText("rooms", RoomsJsonLocked()), lastEvent_, closed_};
}

ServeState::StreamText ServeState::Begin() const {
  const std::lock_guard lock(mutex_);
  return SnapshotLocked();
}

ServeState::StreamText ServeState::Next(std::uint64_t after, std::chrono::milliseconds wait) const {
  std::unique_lock lock(mutex_);
  // The predicate covers spurious wakeups and events that came before the wait began.
  changed_.wait_for(lock, wait, [&] { return closed_ || lastEvent_ != after; });
  if (closed_) return {{}, after, true};
  if (lastEvent_ == after) return {{}, after, false};
  // With lastEvent_ 1500 and 1000 kept, the first kept is 501. A stream at 400 missed 401 to 500
  // and gets a snapshot, while one at 600 gets indices 100 to 999.
  const std::uint64_t firstKept = lastEvent_ - events_.size() + 1;
  if (after + 1 < firstKept) return SnapshotLocked();
  StreamText next{{}, lastEvent_, false};
  for (std::uint64_t number = after + 1; number <= lastEvent_; ++number)
    next.text += events_[number - firstKept];
  return next;
}

}  // namespace quillane
