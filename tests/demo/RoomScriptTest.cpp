// A room's script: where its schedule stands at a time, which scripts cannot be followed, and
// the demo program's --room form of a script.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomScript.h"
#include "RoomScriptOption.h"

namespace quillane {
namespace {

using demo::Milliseconds;
using demo::RoomScript;
using demo::RoomState;
using std::chrono::seconds;

constexpr RoomState kOn = RoomState::Live;
constexpr RoomState kOff = RoomState::Offline;
constexpr RoomState kReplay = RoomState::Replay;

TEST(RoomScript, TheScheduleSaysTheStateAndWhenItsStretchBeganAndEnds) {
  const RoomScript cycle{
      .schedule = {{kOn, seconds(5)}, {kOff, seconds(3)}, {kReplay, seconds(2)}}};
  const RoomScript endless{.schedule = {{kOff, seconds(2)}, {kOn, seconds(4)}, {kReplay, {}}}};
  struct Case {
    const char* name;
    RoomScript script;
    Milliseconds elapsed;
    RoomState state;
    Milliseconds since;
    std::optional<Milliseconds> until;
  };
  const Case cases[] = {
      {"no times: live for ever", {}, seconds(1000), kOn, seconds(0), std::nullopt},
      {"before live-after", {.liveAfter = seconds(60)}, seconds(59), kOff, seconds(0), seconds(60)},
      {"at live-after", {.liveAfter = seconds(60)}, seconds(60), kOn, seconds(60), std::nullopt},
      {"before offline-after",
       {.offlineAfter = seconds(3)},
       Milliseconds(2999),
       kOn,
       seconds(0),
       seconds(3)},
      {"after offline-after",
       {.offlineAfter = seconds(3)},
       seconds(3),
       kOff,
       seconds(3),
       std::nullopt},
      {"between both",
       {.liveAfter = seconds(2), .offlineAfter = seconds(5)},
       seconds(4),
       kOn,
       seconds(2),
       seconds(5)},
      {"after both",
       {.liveAfter = seconds(2), .offlineAfter = seconds(5)},
       seconds(9),
       kOff,
       seconds(5),
       std::nullopt},
      {"offline-after before live-after: never live",
       {.liveAfter = seconds(5), .offlineAfter = seconds(5)},
       seconds(5),
       kOff,
       seconds(0),
       std::nullopt},
      {"live-after 0", {.liveAfter = seconds(0)}, seconds(0), kOn, seconds(0), std::nullopt},
      {"a cycle, first stretch", cycle, seconds(1), kOn, seconds(0), seconds(5)},
      {"a cycle, its last stretch", cycle, Milliseconds(9500), kReplay, seconds(8), seconds(10)},
      {"a cycle, the second time round", cycle, Milliseconds(26500), kOff, seconds(25),
       seconds(28)},
      {"an endless last stretch", endless, seconds(3), kOn, seconds(2), seconds(6)},
      {"in the endless last stretch", endless, seconds(600), kReplay, seconds(6), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(demo::ScriptProblem(c.script), std::nullopt);
    const demo::ScheduledState state = demo::StateAt(c.script, c.elapsed);
    EXPECT_EQ(state.state, c.state);
    EXPECT_EQ(state.since, c.since);
    EXPECT_EQ(state.until, c.until);
  }
}

TEST(RoomScript, AScriptThatCannotBeFollowedSaysWhy) {
  struct Case {
    RoomScript script;
    const char* problem;
  };
  const Case cases[] = {
      {{.liveAfter = Milliseconds(-1)}, "live-after is below 0 s"},
      {{.resetEvery = std::chrono::hours(24 * 366)}, "reset-every is longer than a year"},
      {{.liveAfter = seconds(1), .schedule = {{kOn, {}}}},
       "a schedule and live-after or offline-after cannot be given together"},
      {{.schedule = {{kOn, {}}, {kOff, seconds(1)}}},
       "only the last stretch of a schedule may be without a length"},
      {{.schedule = {{kOn, seconds(0)}, {kOff, {}}}},
       "a stretch of a schedule must last longer than 0 s"},
      {{.schedule = {{kOn, seconds(1)}, {kOn, {}}}},
       "two stretches in a row of a schedule have the same state"},
      {{.schedule = {{kOn, seconds(1)}, {kOff, seconds(1)}, {kOn, seconds(1)}}},
       "a repeating schedule ends in the state it begins with"},
      {{.schedule = {{kOn, seconds(1)}}}, "a schedule of one stretch needs no length"},
      {{.bitRate = 0}, "the bit rate must be above 0 and at most 1 Gbit/s"},
      {{.bitRate = demo::kMaxBitRate + 1}, "the bit rate must be above 0 and at most 1 Gbit/s"},
      {{.endAfterBytes = 0}, "end-after-bytes must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    EXPECT_EQ(demo::ScriptProblem(c.script), c.problem);
  }
  EXPECT_EQ(demo::ScriptProblem({.bitRate = demo::kMaxBitRate}), std::nullopt);
}

TEST(RoomScriptOption, FieldsAndRangesAreRead) {
  const demo::ParsedRoomOption all = demo::ParseRoomOption(
      "700100:live-after=60,offline-after=300.5,reset-every=10,stall-after=0.25,"
      "expire-after=25,end-after=1.125,restart-timestamps,change-resolution,unpaced,"
      "bit-rate=8M,end-after-bytes=64K,not-flv");
  ASSERT_EQ(all.problem, "");
  EXPECT_EQ(all.rooms, std::vector<std::string>{"700100"});
  const RoomScript& script = all.script;
  EXPECT_EQ(script.liveAfter, seconds(60));
  EXPECT_EQ(script.offlineAfter, Milliseconds(300500));
  EXPECT_EQ(script.resetEvery, seconds(10));
  EXPECT_EQ(script.stallAfter, Milliseconds(250));
  EXPECT_EQ(script.addressLifetime, seconds(25));
  EXPECT_EQ(script.endAfter, Milliseconds(1125));
  EXPECT_TRUE(script.restartTimestamps && script.changeResolution && script.unpaced &&
              script.notFlv);
  EXPECT_EQ(script.bitRate, 8'000'000u);
  EXPECT_EQ(script.endAfterBytes, 65536u);

  const demo::ParsedRoomOption range =
      demo::ParseRoomOption("000998-001001:schedule=off:1.5/on:30/replay");
  ASSERT_EQ(range.problem, "");
  EXPECT_EQ(range.rooms, (std::vector<std::string>{"000998", "000999", "001000", "001001"}));
  ASSERT_EQ(range.script.schedule.size(), 3u);
  EXPECT_EQ(range.script.schedule[0].state, kOff);
  EXPECT_EQ(range.script.schedule[0].length, Milliseconds(1500));
  EXPECT_EQ(range.script.schedule[1].state, kOn);
  EXPECT_EQ(range.script.schedule[1].length, seconds(30));
  EXPECT_EQ(range.script.schedule[2].state, kReplay);
  EXPECT_EQ(range.script.schedule[2].length, std::nullopt);

  const demo::ParsedRoomOption bare = demo::ParseRoomOption("lpl");
  EXPECT_EQ(bare.problem, "");
  EXPECT_EQ(bare.rooms, std::vector<std::string>{"lpl"});
  EXPECT_EQ(demo::ParseRoomOption("1-1000").problem, "");
  EXPECT_EQ(demo::ParseRoomOption("700100:bit-rate=500k").script.bitRate, 500'000u);
  EXPECT_EQ(demo::ParseRoomOption("700100:end-after-bytes=2G").script.endAfterBytes,
            std::uint64_t{2} << 30);
}

TEST(RoomScriptOption, WhatCannotBeReadIsRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"", "\"\" is neither a room nor a range of room numbers such as 700100-700149"},
      {"70/01:unpaced",
       "\"70/01\" is neither a room nor a range of room numbers such as 700100-700149"},
      {"700149-700100",
       "\"700149-700100\" is neither a room nor a range of room numbers such as 700100-700149"},
      {"1-1001", "a range holds at most 1000 rooms"},
      {"700100:jump=1", "unknown field \"jump\""},
      {"700100:unpaced=1", "cannot read \"unpaced=1\": unpaced takes no value"},
      {"700100:reset-every", "cannot read \"reset-every\": seconds, with up to three decimals"},
      {"700100:reset-every=1.2345",
       "cannot read \"reset-every=1.2345\": seconds, with up to three decimals"},
      {"700100:reset-every=-1",
       "cannot read \"reset-every=-1\": seconds, with up to three decimals"},
      {"700100:reset-every=1,5", "unknown field \"5\""},
      {"700100:live-after=.5", "cannot read \"live-after=.5\": seconds, with up to three decimals"},
      {"700100:schedule=on:5/up:5",
       "cannot read \"schedule=on:5/up:5\": stretches such as on:30/off:10, each on, off or "
       "replay"},
      {"700100:schedule=on/off:5", "only the last stretch of a schedule may be without a length"},
      {"700100:bit-rate=8Mb", "cannot read \"bit-rate=8Mb\": bits per second, such as 8M or 500k"},
      {"700100:bit-rate=2G", "the bit rate must be above 0 and at most 1 Gbit/s"},
      {"700100:end-after-bytes=99999999999999999999G",
       "cannot read \"end-after-bytes=99999999999999999999G\": bytes, such as 64M"},
      {"700100:live-after=5,schedule=on",
       "a schedule and live-after or offline-after cannot be given together"},
      {"700100:,unpaced", "unknown field \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(demo::ParseRoomOption(c.text).problem, c.problem);
  }
}

}  // namespace
}  // namespace quillane
