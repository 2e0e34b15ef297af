#pragma once

// How a room of the local site behaves over time, set by a test (DemoSite::ScriptRoom) or on the
// demo program's command line: when it is live, and how its stream misbehaves. Every field is
// optional; an empty script is a room that is live from the moment it is set, with a stream
// that runs on as long as it is.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "StreamFaults.h"

namespace quillane::demo {

using Milliseconds = std::chrono::milliseconds;

enum class RoomState { Live, Offline, Replay };

// A stretch of a schedule; the last may have no length: the room then stays in it.
struct Stretch {
  RoomState state = RoomState::Live;
  std::optional<Milliseconds> length{};
};

struct RoomScript {
  // When the room is live, counted from the moment the script is set. A schedule is a list of
  // stretches that repeats from its start when every stretch has a length. `liveAfter` and
  // `offlineAfter` are the short form of a schedule (offline, live, offline); a script has one
  // form or the other. Leaving a live stretch ends the room's open streams.
  std::optional<Milliseconds> liveAfter{};
  std::optional<Milliseconds> offlineAfter{};
  std::vector<Stretch> schedule{};

  // Each connection to the stream is reset (TCP RST) this long after it began.
  std::optional<Milliseconds> resetEvery{};
  // Each connection sends nothing more this long after it began, and stays open.
  std::optional<Milliseconds> stallAfter{};
  // The stream address a page hands out works for this long: its anti-code carries the signed
  // time it expires, and the stream answers 403 after it.
  std::optional<Milliseconds> addressLifetime{};
  // Each connection's timestamps start at 0 instead of running on with the broadcast.
  bool restartTimestamps = false;
  // From the room's second connection on, the stream is the second clip, at another size.
  bool changeResolution = false;
  // The stream is the H.265 clip, in FLV's legacy form (video codec id 12).
  bool hevc = false;
  // The stream goes out as fast as the connection takes it rather than at the clip's pace.
  bool unpaced = false;
  // Video frames are padded (with filler data units) so that the stream carries this many bits
  // per second of its own time.
  std::optional<std::uint64_t> bitRate{};
  // Each connection's stream ends (cleanly) at the first tag boundary at or past this many bytes
  // of FLV, or before the first tag this far into the stream's own time.
  std::optional<std::uint64_t> endAfterBytes{};
  std::optional<Milliseconds> endAfter{};
  // The stream address answers an HTML page with status 200.
  bool notFlv = false;

  // How the stream's tags misbehave (StreamFaults says how each works). Times are the
  // broadcast's own, from the moment the room went live; an audio gap, a video pause and the
  // clock's jump and restart happen once in a broadcast (a schedule that goes live again begins
  // a new one), and every connection that covers that time sees them.
  bool startInsideGop = false;
  Milliseconds audioShift{0};
  std::optional<std::uint32_t> earlyVideoEvery{};
  std::optional<TimeSpan> audioGap{};
  std::optional<TimeSpan> videoPause{};
  std::optional<Milliseconds> clockJumpAt{};
  std::optional<Milliseconds> clockRestartAt{};
  bool sampleAccess = false;
  MetadataPlace metadata = MetadataPlace::First;
  bool endOfSequenceEachLoop = false;
  std::optional<Milliseconds> wrongTagSizeAt{};  // counted from each connection's first frame
};

// The stream faults the script asks for.
StreamFaults FaultsOf(const RoomScript& script);

// Why the script cannot be followed (a negative time, both forms of a schedule, a stretch
// without a length before the last, two stretches in a row in the same state, a bit rate of
// zero or above 1 Gbit/s, an early video frame every frame, H.265 with a change of resolution
// ...); nullopt when it can.
std::optional<std::string> ScriptProblem(const RoomScript& script);

// The script's times, by the name the site's --room option gives each.
struct ScriptTime {
  const char* name;
  std::optional<Milliseconds> RoomScript::*field;
};
inline constexpr ScriptTime kScriptTimes[] = {
    {"live-after", &RoomScript::liveAfter},
    {"offline-after", &RoomScript::offlineAfter},
    {"reset-every", &RoomScript::resetEvery},
    {"stall-after", &RoomScript::stallAfter},
    {"expire-after", &RoomScript::addressLifetime},
    {"end-after", &RoomScript::endAfter},
    {"clock-jump-at", &RoomScript::clockJumpAt},
    {"clock-restart-at", &RoomScript::clockRestartAt},
    {"wrong-tag-size-at", &RoomScript::wrongTagSizeAt},
};

// Where a room is in its schedule: the state, when the stretch of that state began and when it
// ends (nullopt: never), all counted from the moment the script was set.
struct ScheduledState {
  RoomState state = RoomState::Live;
  Milliseconds since{0};
  std::optional<Milliseconds> until{};
};

// The state `elapsed` after the script was set. The script must have no problem.
ScheduledState StateAt(const RoomScript& script, Milliseconds elapsed);

// The upper bound of a bit rate, in bits per second.
inline constexpr std::uint64_t kMaxBitRate = 1'000'000'000;

// How far audio may be shifted against video, either way.
inline constexpr Milliseconds kMaxAudioShift = std::chrono::hours(1);

}  // namespace quillane::demo
