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

// Short names for the three states keep each row of the case tables below on one line.
constexpr RoomState kOn = RoomState::Live;
constexpr RoomState kOff = RoomState::Offline;
constexpr RoomState kReplay = RoomState::Replay;

TEST(RoomScript, TheScheduleSaysTheStateAndWhenItsStretchBeganAndEnds) {
  // Every stretch has a length, so the schedule repeats every 5 + 3 + 2 = 10 s; at 26.5 s it is
  // 6.5 s into its third round, inside the off stretch that runs from 5 to 8 s, hence since 25 s
  // and until 28 s.
  const RoomScript cycle{
      .schedule = {{kOn, seconds(5)}, {kOff, seconds(3)}, {kReplay, seconds(2)}}};
  // The last stretch has no length, so after off for 2 s and on for 4 s the room stays in replay
  // from 6 s on; even at 600 s the state keeps since 6 s and has no until.
  const RoomScript endless{.schedule = {{kOff, seconds(2)}, {kOn, seconds(4)}, {kReplay, {}}}};
  // since and until are times from the start of the script, not lengths; until is empty when
  // nothing in the script changes the state again.
  struct Case {
    const char* name;
    RoomScript script;
    Milliseconds elapsed;
    RoomState state;
    Milliseconds since;
    std::optional<Milliseconds> until;
  };
  // The switch times are inclusive: at 59 s, before a liveAfter of 60 s, the room is still off
  // with until 60 s, and at exactly 60 s it is on. When offlineAfter is not after liveAfter the
  // room is never live, so its off state dates from 0 s rather than from either time.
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
    // Every case script must first pass ScriptProblem, so StateAt is checked only on scripts the
    // program accepts.
    ASSERT_EQ(demo::ScriptProblem(c.script), std::nullopt);
    const demo::ScheduledState state = demo::StateAt(c.script, c.elapsed);
    EXPECT_EQ(state.state, c.state);
    EXPECT_EQ(state.since, c.since);
    EXPECT_EQ(state.until, c.until);
  }
}

// ScriptProblem gives the reason a script cannot be followed as the exact text the program
// reports, compared here word for word, or nothing when the script can be followed.
TEST(RoomScript, AScriptThatCannotBeFollowedSaysWhy) {
  struct Case {
    RoomScript script;
    const char* problem;
  };
  // The on, off, on schedule is refused because going round again would put two on stretches in a
  // row, and a lone stretch with a length is refused because it could only repeat itself. Both
  // out-of-range bit rates share one message.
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
      {{.audioShift = -std::chrono::hours(1) - Milliseconds(1)},
       "audio-shift is more than an hour either way"},
      {{.earlyVideoEvery = 1}, "early-video-every must be at least 2"},
      {{.earlyVideoEvery = 0}, "early-video-every must be at least 2"},
      {{.audioGap = demo::TimeSpan{Milliseconds(-1), seconds(1)}}, "audio-gap begins below 0 s"},
      {{.videoPause = demo::TimeSpan{seconds(1), seconds(0)}},
       "video-pause must last longer than 0 s"},
      {{.videoPause = demo::TimeSpan{seconds(0), std::chrono::hours(24 * 366)}},
       "video-pause begins or lasts longer than a year"},
      {{.clockJumpAt = Milliseconds(-1)}, "clock-jump-at is below 0 s"},
      {{.wrongTagSizeAt = std::chrono::hours(24 * 366)}, "wrong-tag-size-at is longer than a year"},
      {{.changeResolution = true, .hevc = true},
       "hevc and change-resolution cannot be given together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    EXPECT_EQ(demo::ScriptProblem(c.script), c.problem);
  }
  // The largest bit rate itself is accepted, so the upper bound is inclusive.
  EXPECT_EQ(demo::ScriptProblem({.bitRate = demo::kMaxBitRate}), std::nullopt);
  // An audio shift of exactly minus one hour and an early-video-every of 2 lie on their bounds and
  // are both accepted.
  EXPECT_EQ(demo::ScriptProblem({.audioShift = -std::chrono::hours(1), .earlyVideoEvery = 2}),
            std::nullopt);
}

// ParseRoomOption reads a room or a range and then, after a colon, comma-separated fields; an
// empty problem means the whole text was accepted.
TEST(RoomScriptOption, FieldsAndRangesAreRead) {
  const demo::ParsedRoomOption all = demo::ParseRoomOption(
      "700100:live-after=60,offline-after=300.5,reset-every=10,stall-after=0.25,"
      "expire-after=25,end-after=1.125,restart-timestamps,change-resolution,unpaced,"
      "bit-rate=8M,end-after-bytes=64K,not-flv");
  ASSERT_EQ(all.problem, "");
  EXPECT_EQ(all.rooms, std::vector<std::string>{"700100"});
  const RoomScript& script = all.script;
  EXPECT_EQ(script.liveAfter, seconds(60));
  // Seconds take up to three decimals: 300.5 s becomes 300500 ms, and 0.25 s for stall-after
  // becomes 250 ms.
  EXPECT_EQ(script.offlineAfter, Milliseconds(300500));
  EXPECT_EQ(script.resetEvery, seconds(10));
  EXPECT_EQ(script.stallAfter, Milliseconds(250));
  // The expire-after field fills addressLifetime.
  EXPECT_EQ(script.addressLifetime, seconds(25));
  EXPECT_EQ(script.endAfter, Milliseconds(1125));
  EXPECT_TRUE(script.restartTimestamps && script.changeResolution && script.unpaced &&
              script.notFlv);
  // Bit rates count in powers of ten (8M is 8,000,000), while byte counts use powers of two (64K
  // is 65536, and 2G below is 2 << 30).
  EXPECT_EQ(script.bitRate, 8'000'000u);
  EXPECT_EQ(script.endAfterBytes, 65536u);

  // A range keeps the digits' width, so 000998-001001 gives four six-digit rooms, and the one
  // script applies to each of them.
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
  // The last stretch, written without a length, is read as having none, so this schedule ends in
  // replay for ever.
  EXPECT_EQ(range.script.schedule[2].length, std::nullopt);

  // A bare name with no colon is a room with the default script.
  const demo::ParsedRoomOption bare = demo::ParseRoomOption("lpl");
  EXPECT_EQ(bare.problem, "");
  EXPECT_EQ(bare.rooms, std::vector<std::string>{"lpl"});
  // 1-1000 holds exactly 1000 rooms and is accepted; 1-1001 is refused below.
  EXPECT_EQ(demo::ParseRoomOption("1-1000").problem, "");
  EXPECT_EQ(demo::ParseRoomOption("700100:bit-rate=500k").script.bitRate, 500'000u);
  EXPECT_EQ(demo::ParseRoomOption("700100:end-after-bytes=2G").script.endAfterBytes,
            std::uint64_t{2} << 30);
}

TEST(RoomScriptOption, TheStreamFaultsAreRead) {
  // Flag faults take no value, while audio-gap and video-pause are start+length pairs in seconds.
  const demo::ParsedRoomOption all = demo::ParseRoomOption(
      "700100:start-inside-gop,audio-shift=0.3,early-video-every=25,audio-gap=20+12,"
      "video-pause=5.5+0.25,clock-jump-at=10,clock-restart-at=20.5,rtmp-sample-access,"
      "metadata=after-headers,end-of-sequence-each-loop,wrong-tag-size-at=2.5");
  ASSERT_EQ(all.problem, "");
  const RoomScript& script = all.script;
  EXPECT_TRUE(script.startInsideGop && script.sampleAccess && script.endOfSequenceEachLoop);
  EXPECT_EQ(script.audioShift, Milliseconds(300));
  EXPECT_EQ(script.earlyVideoEvery, 25u);
  ASSERT_TRUE(script.audioGap.has_value());
  EXPECT_EQ(script.audioGap->from, seconds(20));
  EXPECT_EQ(script.audioGap->length, seconds(12));
  ASSERT_TRUE(script.videoPause.has_value());
  EXPECT_EQ(script.videoPause->from, Milliseconds(5500));
  EXPECT_EQ(script.videoPause->length, Milliseconds(250));
  EXPECT_EQ(script.clockJumpAt, seconds(10));
  EXPECT_EQ(script.clockRestartAt, Milliseconds(20500));
  EXPECT_EQ(script.metadata, demo::MetadataPlace::AfterHeaders);
  EXPECT_EQ(script.wrongTagSizeAt, Milliseconds(2500));

  // The faults reach a stream's plan as they were read.
  const demo::StreamFaults faults = demo::FaultsOf(script);
  EXPECT_TRUE(faults.startInsideGop && faults.sampleAccess && faults.endOfSequenceEachLoop);
  EXPECT_EQ(faults.audioShift, script.audioShift);
  EXPECT_EQ(faults.earlyVideoEvery, script.earlyVideoEvery);
  // The spans keep a start and a length, and End adds them: 20 s + 12 s = 32 s, and 5.5 s + 0.25 s
  // = 5750 ms.
  EXPECT_EQ(faults.audioGap->End(), seconds(32));
  EXPECT_EQ(faults.videoPause->End(), Milliseconds(5750));
  EXPECT_EQ(faults.clockJumpAt, script.clockJumpAt);
  EXPECT_EQ(faults.clockRestartAt, script.clockRestartAt);
  EXPECT_EQ(faults.metadata, script.metadata);
  EXPECT_EQ(faults.wrongTagSizeAt, script.wrongTagSizeAt);

  // Each of the three metadata places is read from its own word.
  const std::pair<const char*, demo::MetadataPlace> places[] = {
      {"first", demo::MetadataPlace::First},
      {"after-headers", demo::MetadataPlace::AfterHeaders},
      {"none", demo::MetadataPlace::None},
  };
  for (const auto& [text, place] : places) {
    SCOPED_TRACE(text);
    EXPECT_EQ(demo::ParseRoomOption(std::string("1:metadata=") + text).script.metadata, place);
  }
  // Only a leading minus is allowed: -0 reads as zero, and -3600 is exactly the one-hour bound, so
  // all four are accepted.
  const std::pair<const char*, Milliseconds> shifts[] = {
      {"-0.3", Milliseconds(-300)},
      {"2", seconds(2)},
      {"-0", Milliseconds(0)},
      {"-3600", -seconds(3600)},
  };
  for (const auto& [text, shift] : shifts) {
    SCOPED_TRACE(text);
    const demo::ParsedRoomOption parsed =
        demo::ParseRoomOption(std::string("1:audio-shift=") + text);
    EXPECT_EQ(parsed.problem, "");
    EXPECT_EQ(parsed.script.audioShift, shift);
  }
  // A script that names no metadata place puts the metadata first.
  EXPECT_EQ(RoomScript{}.metadata, demo::MetadataPlace::First) << "unless a field says";
  // The largest 32-bit value, 4294967295, is accepted; one more is refused below as unreadable,
  // not as out of range.
  EXPECT_EQ(demo::ParseRoomOption("1:early-video-every=4294967295").script.earlyVideoEvery,
            4294967295u);
  EXPECT_TRUE(demo::ParseRoomOption("1:hevc").script.hevc);
  EXPECT_FALSE(RoomScript{}.hevc);
}

// Each case checks the whole message. Text that cannot be read names the field and the form it
// expects, while text that reads but breaks a rule gives the same message ScriptProblem gives, as
// bit-rate=2G and schedule=on/off:5 show.
TEST(RoomScriptOption, WhatCannotBeReadIsRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* problem;
  };
  // Fields split at every comma, so reset-every=1,5 leaves a field named 5, and a leading comma
  // leaves an empty field name. A value needs a digit before its point, as .5 shows, and the
  // reversed range 700149-700100 is refused as a range.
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
      {"700100:audio-gap=20",
       "cannot read \"audio-gap=20\": a start and a length in seconds, such as 20+12"},
      {"700100:audio-gap=20+",
       "cannot read \"audio-gap=20+\": a start and a length in seconds, such as 20+12"},
      {"700100:video-pause=+5",
       "cannot read \"video-pause=+5\": a start and a length in seconds, such as 20+12"},
      {"700100:video-pause=1+2+3",
       "cannot read \"video-pause=1+2+3\": a start and a length in seconds, such as 20+12"},
      {"700100:audio-gap=20+0", "audio-gap must last longer than 0 s"},
      {"700100:audio-shift=+0.3",
       "cannot read \"audio-shift=+0.3\": seconds either way, such as 0.3 or -0.3"},
      {"700100:audio-shift=--1",
       "cannot read \"audio-shift=--1\": seconds either way, such as 0.3 or -0.3"},
      {"700100:audio-shift=-",
       "cannot read \"audio-shift=-\": seconds either way, such as 0.3 or -0.3"},
      {"700100:audio-shift=3600.001", "audio-shift is more than an hour either way"},
      {"700100:early-video-every=1", "early-video-every must be at least 2"},
      {"700100:early-video-every=4294967296",
       "cannot read \"early-video-every=4294967296\": a number of video frames"},
      {"700100:early-video-every=2.5",
       "cannot read \"early-video-every=2.5\": a number of video frames"},
      {"700100:metadata=last", "cannot read \"metadata=last\": first, after-headers or none"},
      {"700100:metadata", "cannot read \"metadata\": first, after-headers or none"},
      {"700100:start-inside-gop=1",
       "cannot read \"start-inside-gop=1\": start-inside-gop takes no value"},
      {"700100:end-of-sequence-each-loop=yes",
       "cannot read \"end-of-sequence-each-loop=yes\": end-of-sequence-each-loop takes no value"},
      {"700100:wrong-tag-size-at=-1",
       "cannot read \"wrong-tag-size-at=-1\": seconds, with up to three decimals"},
      {"700100:clock-restart-at=x",
       "cannot read \"clock-restart-at=x\": seconds, with up to three decimals"},
  };
  // Only the problem text is compared; the rooms and script of a refused option are not checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(demo::ParseRoomOption(c.text).problem, c.problem);
  }
}

}  // namespace
}  // namespace quillane
