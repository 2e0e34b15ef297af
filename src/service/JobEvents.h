#pragma once

// What the recording service tells its subscribers, as values: every event names its job (a
// recording started by hand, or a watched room) and the room. Each front end words them in its
// own language; the words of a substituted quality are the same everywhere.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "platform/ProcessRun.h"
#include "record/RecordingEvents.h"
#include "text/Text.h"

namespace quillane {

using JobId = std::uint64_t;

enum class JobState {
  Waiting,       // watched: the room is not live
  Connecting,    // live: its recording has begun, no byte of the stream has come yet
  Recording,     // live, and being recorded
  Reconnecting,  // live, and its stream is being sought again
  Stopping,      // told to stop: its recording is being finished
  Elsewhere,     // live, and recorded by another program on this machine (the reason says which)
  Stopped,       // no longer watched
  ReadFailed,    // its page could not be read at the last lookup
};

// A job's state changed (a watched room's, for its row in a list).
struct StateChanged {
  JobState state = JobState::Waiting;
  // ReadFailed: why the page could not be read; Reconnecting: why the stream was lost; Waiting
  // after a recording that ended of something other than `ended` names: why.
  std::string reason;
  std::optional<RecordingEnd> ended;  // Waiting after a recording: how it ended
  std::filesystem::path file;  // Connecting, Recording and Reconnecting: the file being written
  std::string note;            // Recording: a substituted quality, in its one wording
};

// A watched room reads live: its recording begins.
struct WentLive {
  Text quality;  // the quality recorded
  // The quality asked for is missing and the first row is recorded instead: what to say.
  std::optional<std::string> substitution;
};

// A recording began; its first file.
struct RecordingStarted {
  std::filesystem::path file;
};

// How far a recording has come, a few times a second at most.
struct Progressed {
  RecordingProgress progress;
  std::filesystem::path file;  // the file being written
};

// A recording ended: its whole result.
struct RecordingEnded {
  RecordingResult result;
};

// A watched room that was live reads offline again.
struct WentOffline {};

// A lookup of a watched room failed: why.
struct LookFailed {
  std::string reason;
};

// The program run on a finished part has ended.
struct HookRan {
  std::filesystem::path file;  // the part it was given
  std::string program;         // its first word, as the user gave it
  platform::ProcessEnd end;    // how it ended, with what it wrote on stderr
};

// A finished part is being made into MP4 (the next part goes on meanwhile).
struct ConversionBegan {
  std::filesystem::path flv;
};

// A part's MP4 is made, or why not (its FLV is then kept as it is).
struct ConversionEnded {
  std::filesystem::path flv;
  std::filesystem::path mp4;           // empty when it failed
  std::optional<std::string> failure;  // why there is no MP4
  std::optional<std::string> flvKept;  // the FLV was to go and could not: why
};

using JobEventValue = std::variant<StateChanged, WentLive, RecordingStarted, RecordingEvent,
                                   Progressed, RecordingEnded, WentOffline, LookFailed, HookRan,
                                   ConversionBegan, ConversionEnded>;

struct JobEvent {
  JobId job = 0;
  std::string room;  // UTF-8
  JobEventValue what;
};

// A job's last word: the end of a recording by hand, or a watch's Stopped, a part finished under
// its name (the last part is finished by the stop itself), and a part's MP4 being made and what
// became of it (that happens after the recording that wrote the part may have ended). These are
// delivered even after the job was told to stop; anything else of a stopped job is not.
bool IsLastWord(const JobEvent& event);

}  // namespace quillane
