#pragma once

// What a recording reports while it runs and when it ends, as values: the front ends (the
// console's stderr lines, the window's strip) decide how to show them.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "http/FetchFailure.h"
#include "text/Text.h"

namespace quillane {

// A connection to the stream address begins (the first, or one after a loss).
struct StreamConnecting {
  Text address;
  Text quality;
  int connection = 1;  // 1 for the first
};

// The stream was lost; the recording tries again.
struct StreamLost {
  std::string reason;
};

// An attempt to get the stream back failed; the next one follows after `wait`.
struct RetryWaiting {
  std::string reason;
  std::chrono::milliseconds wait{0};
};

// The stream is back: frames arrive again after a gap of wall time.
struct StreamResumed {
  std::string reason;  // why it was lost
  std::chrono::milliseconds gap{0};
  int reconnections = 0;  // so far, this one included
};

// What a recording's file tells besides failing.
struct FileNotice {
  enum class Kind {
    Restored,    // it had gone from its place (removed, moved with its folder) and is written
                 // there again, whole: the recording goes on
    KeptAsPart,  // it could not be renamed (a player holds it): it stays under its .part name
  };
  Kind kind = Kind::Restored;
  std::filesystem::path file;  // where it is now
  std::string reason;          // KeptAsPart: why the rename failed
};

// A file is finished under its name: a part of a segmented recording, or the whole of one
// without segments.
struct PartFinished {
  std::filesystem::path file;
  std::chrono::milliseconds length{0};  // of its own time line
  std::uint64_t size = 0;               // bytes
};

using RecordingEvent = std::variant<StreamConnecting, StreamLost, RetryWaiting, StreamResumed,
                                    FileNotice, PartFinished>;

// The notice for a person, in English.
std::string FileNoticeText(const FileNotice& notice);

// How far the recording has come; reported a few times a second at most.
struct RecordingProgress {
  std::uint64_t bytes = 0;                  // written to the file(s)
  std::chrono::milliseconds streamTime{0};  // of the file's own time line
  int reconnections = 0;
};

enum class RecordingEnd {
  Stopped,          // a stop was asked for
  DurationReached,  // the file's time reached the duration asked for
  StreamEnded,      // without retries: the stream ended of itself
  RoomOffline,      // the room reads offline or replaying: the broadcast is over
  GaveUp,           // failed attempts in a row lasted the retry time
  StreamFailed,     // without retries: the stream's transfer failed
  Unreadable,       // without retries: the stream is not readable FLV
  WriteFailed,      // the file could not be written (or renamed)
};

struct RecordingResult {
  RecordingEnd end = RecordingEnd::Stopped;
  // Why it ended, for a person: the last failure's reason, the file's error, "the room went
  // offline"; empty for a stop, the duration and the stream's own end.
  std::string reason;
  std::optional<FetchFailure> failure;  // the last download failure, when one ended it
  Text address;                         // the last stream address
  RecordingProgress progress;
  bool kept = false;  // something was recorded and the file is finished under its name
  std::vector<std::filesystem::path> files;  // the files finished under their names, in order
};

}  // namespace quillane
