#include "RoomScript.h"

namespace quillane::demo {
namespace {

// Far enough for any trial by hand, near enough that no sum of times can overflow.
constexpr Milliseconds kLongestTime = std::chrono::hours(24 * 365);

// The stretches the script describes, in order; a schedule of one endless live stretch when it
// describes none.
std::vector<Stretch> StretchesOf(const RoomScript& script) {
  if (!script.schedule.empty()) return script.schedule;
  const Milliseconds live = script.liveAfter.value_or(Milliseconds{0});
  std::vector<Stretch> stretches;
  if (live > Milliseconds{0}) stretches.push_back({RoomState::Offline, live});
  if (!script.offlineAfter) {
    stretches.push_back({RoomState::Live, std::nullopt});
  } else if (*script.offlineAfter > live) {
    stretches.push_back({RoomState::Live, *script.offlineAfter - live});
    stretches.push_back({RoomState::Offline, std::nullopt});
  } else {
    stretches = {{RoomState::Offline, std::nullopt}};
  }
  return stretches;
}

std::optional<std::string> ScheduleProblem(const std::vector<Stretch>& schedule) {
  for (std::size_t i = 0; i < schedule.size(); ++i) {
    const Stretch& stretch = schedule[i];
    if (!stretch.length && i + 1 < schedule.size())
      return "only the last stretch of a schedule may be without a length";
    if (stretch.length && *stretch.length <= Milliseconds{0})
      return "a stretch of a schedule must last longer than 0 s";
    if (stretch.length && *stretch.length > kLongestTime)
      return "a stretch of a schedule may last a year at most";
    if (i > 0 && schedule[i - 1].state == stretch.state)
      return "two stretches in a row of a schedule have the same state";
  }
  // A schedule that repeats comes back to its first stretch after its last.
  if (schedule.size() > 1 && schedule.back().length &&
      schedule.back().state == schedule.front().state) {
    return "a repeating schedule ends in the state it begins with";
  }
  if (schedule.size() == 1 && schedule.front().length)
    return "a schedule of one stretch needs no length";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ScriptProblem(const RoomScript& script) {
  const std::pair<const char*, const std::optional<Milliseconds>*> times[] = {
      {"live-after", &script.liveAfter},         {"offline-after", &script.offlineAfter},
      {"reset-every", &script.resetEvery},       {"stall-after", &script.stallAfter},
      {"expire-after", &script.addressLifetime}, {"end-after", &script.endAfter},
  };
  for (const auto& [name, time] : times) {
    if (*time && **time < Milliseconds{0}) return std::string(name) + " is below 0 s";
    if (*time && **time > kLongestTime) return std::string(name) + " is longer than a year";
  }
  if (!script.schedule.empty() && (script.liveAfter || script.offlineAfter))
    return "a schedule and live-after or offline-after cannot be given together";
  if (const auto problem = ScheduleProblem(script.schedule)) return problem;
  if (script.bitRate && (*script.bitRate == 0 || *script.bitRate > kMaxBitRate))
    return "the bit rate must be above 0 and at most 1 Gbit/s";
  if (script.endAfterBytes && *script.endAfterBytes == 0) return "end-after-bytes must be above 0";
  return std::nullopt;
}

ScheduledState StateAt(const RoomScript& script, Milliseconds elapsed) {
  const std::vector<Stretch> stretches = StretchesOf(script);
  Milliseconds cycle{0};
  bool repeats = true;
  for (const Stretch& stretch : stretches) {
    if (!stretch.length) repeats = false;
    cycle += stretch.length.value_or(Milliseconds{0});
  }
  if (elapsed < Milliseconds{0}) elapsed = Milliseconds{0};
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
