/*
 * Checks a room script for values it cannot follow, and answers where the room is in its schedule
 * at a given time. The short form (liveAfter, offlineAfter) is turned into the same list of
 * stretches as an explicit schedule, so StateAt only walks one form. StateAt relies on
 * ScriptProblem having passed: every length is positive and at most a year. That keeps a repeating
 * cycle non-zero and its sums far from overflow.
 */
#include "RoomScript.h"

namespace quillane::demo {
namespace {

// Far enough for any trial by hand, near enough that no sum of times can overflow.
constexpr Milliseconds kLongestTime = std::chrono::hours(24 * 365);

// The stretches the script describes, in order; a schedule of one endless live stretch when it
// describes none.
std::vector<Stretch> StretchesOf(const RoomScript& script) {
  if (!script.schedule.empty()) return script.schedule;
  // For example, liveAfter 5 s and offlineAfter 20 s give Offline 5 s, Live 15 s, then Offline
  // without end. A missing or zero liveAfter drops the first stretch.
  const Milliseconds live = script.liveAfter.value_or(Milliseconds{0});
  std::vector<Stretch> stretches;
  if (live > Milliseconds{0}) stretches.push_back({RoomState::Offline, live});
  if (!script.offlineAfter) {
    stretches.push_back({RoomState::Live, std::nullopt});
  } else if (*script.offlineAfter > live) {
    stretches.push_back({RoomState::Live, *script.offlineAfter - live});
    stretches.push_back({RoomState::Offline, std::nullopt});
  } else {
    // An offlineAfter at or before liveAfter leaves the room offline from the start and never
    // live.
    stretches = {{RoomState::Offline, std::nullopt}};
  }
  return stretches;
}

std::optional<std::string> ScheduleProblem(const std::vector<Stretch>& schedule) {
  for (std::size_t i = 0; i < schedule.size(); ++i) {
    const Stretch& stretch = schedule[i];
    // A stretch without a length never ends, so any stretch after it could never be reached.
    if (!stretch.length && i + 1 < schedule.size())
      return "only the last stretch of a schedule may be without a length";
    if (stretch.length && *stretch.length <= Milliseconds{0})
      return "a stretch of a schedule must last longer than 0 s";
    if (stretch.length && *stretch.length > kLongestTime)
      return "a stretch of a schedule may last a year at most";
    // Two neighbouring stretches in the same state would be one stretch. The check after the loop
    // applies the same rule across the wrap from the last stretch back to the first.
    if (i > 0 && schedule[i - 1].state == stretch.state)
      return "two stretches in a row of a schedule have the same state";
  }
  // A schedule that repeats comes back to its first stretch after its last.
  if (schedule.size() > 1 && schedule.back().length &&
      schedule.back().state == schedule.front().state) {
    return "a repeating schedule ends in the state it begins with";
  }
  // A single stretch with a length would only repeat itself, which an endless stretch already
  // expresses.
  if (schedule.size() == 1 && schedule.front().length)
    return "a schedule of one stretch needs no length";
  return std::nullopt;
}

// A gap or a pause must lie within the times a script may name and last a while.
std::optional<std::string> SpanProblem(const char* name, const std::optional<TimeSpan>& span) {
  if (!span) return std::nullopt;
  if (span->from < Milliseconds{0}) return std::string(name) + " begins below 0 s";
  if (span->length <= Milliseconds{0}) return std::string(name) + " must last longer than 0 s";
  // Bounding both the start and the length keeps their sum within two years.
  if (span->from > kLongestTime || span->length > kLongestTime)
    return std::string(name) + " begins or lasts longer than a year";
  return std::nullopt;
}

std::optional<std::string> FaultsProblem(const RoomScript& script) {
  if (script.audioShift > kMaxAudioShift || script.audioShift < -kMaxAudioShift)
    return "audio-shift is more than an hour either way";
  // Every frame 1 ms before the one before it would be a track that runs backwards.
  if (script.earlyVideoEvery && *script.earlyVideoEvery < 2)
    return "early-video-every must be at least 2";
  if (const auto problem = SpanProblem("audio-gap", script.audioGap)) return problem;
  if (const auto problem = SpanProblem("video-pause", script.videoPause)) return problem;
  // The second clip, of the other size, is H.264 alone.
  if (script.hevc && script.changeResolution)
    return "hevc and change-resolution cannot be given together";
  return std::nullopt;
}

}  // namespace

StreamFaults FaultsOf(const RoomScript& script) {
  return StreamFaults{
      .startInsideGop = script.startInsideGop,
      .audioShift = script.audioShift,
      .earlyVideoEvery = script.earlyVideoEvery,
      .audioGap = script.audioGap,
      .videoPause = script.videoPause,
      .clockJumpAt = script.clockJumpAt,
      .clockRestartAt = script.clockRestartAt,
      .sampleAccess = script.sampleAccess,
      .metadata = script.metadata,
      .endOfSequenceEachLoop = script.endOfSequenceEachLoop,
      .wrongTagSizeAt = script.wrongTagSizeAt,
  };
}

std::optional<std::string> ScriptProblem(const RoomScript& script) {
  for (const ScriptTime& time : kScriptTimes) {
    // Each named time is reached through its member pointer, so a time added to kScriptTimes gets
    // these checks. The message uses the name the --room option gives it.
    const std::optional<Milliseconds>& value = script.*time.field;
    if (value && *value < Milliseconds{0}) return std::string(time.name) + " is below 0 s";
    if (value && *value > kLongestTime) return std::string(time.name) + " is longer than a year";
  }
  // Checked before the schedule itself, because StretchesOf ignores liveAfter and offlineAfter
  // when a schedule is present.
  if (!script.schedule.empty() && (script.liveAfter || script.offlineAfter))
    return "a schedule and live-after or offline-after cannot be given together";
  if (const auto problem = ScheduleProblem(script.schedule)) return problem;
  if (script.bitRate && (*script.bitRate == 0 || *script.bitRate > kMaxBitRate))
    return "the bit rate must be above 0 and at most 1 Gbit/s";
  if (script.endAfterBytes && *script.endAfterBytes == 0) return "end-after-bytes must be above 0";
  return FaultsProblem(script);
}

ScheduledState StateAt(const RoomScript& script, Milliseconds elapsed) {
  const std::vector<Stretch> stretches = StretchesOf(script);
  Milliseconds cycle{0};
  bool repeats = true;
  for (const Stretch& stretch : stretches) {
    // The schedule repeats only when every stretch has a length. The short form always ends in an
    // endless stretch, so it never repeats.
    if (!stretch.length) repeats = false;
    cycle += stretch.length.value_or(Milliseconds{0});
  }
  // A negative elapsed time counts as 0, the moment the script was set.
  if (elapsed < Milliseconds{0}) elapsed = Milliseconds{0};
  // For a repeating schedule, start jumps to the beginning of the current cycle. Take Live 10 s
  // then Offline 5 s: at 32 s the cycle is 15 s and start is 30 s, giving Live from 30 s until 40
  // s. At 41 s the result is Offline from 40 s until 45 s.
  Milliseconds start = repeats ? elapsed - elapsed % cycle : Milliseconds{0};
  for (const Stretch& stretch : stretches) {
    if (!stretch.length) return {stretch.state, start, std::nullopt};
    const Milliseconds end = start + *stretch.length;
    if (elapsed < end) return {stretch.state, start, end};
    start = end;
  }
  return {stretches.back().state, start, std::nullopt};  // not reached: the cycle holds `elapsed`
}

}  // namespace quillane::demo
