// A live stream's faults in time, one connection at a time with the test's clock: where a viewer
// starts, audio shifted against video, video frames that step back, the clock's jump and
// restart. Each is checked paced and unpaced, with restarted timestamps and without, and across
// loops of the clip, against the same connection without the fault.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BroadcastClip.h"
#include "ReceivedStream.h"

namespace quillane {
namespace {

using demo::StreamFaults;
using demo::StreamPlan;
using demo_test::ReceivedStream;
using demo_test::WalkedTag;
using std::chrono::milliseconds;

constexpr std::int64_t kHour = 3'600'000;
// More than two loops of the clip, whose every loop is about 430 KB.
constexpr std::size_t kTwoLoops = 1'100'000;

StreamPlan PlanOf(bool unpaced, bool restart, StreamFaults faults = {}) {
  StreamPlan plan;
  plan.unpaced = unpaced;
  plan.restartTimestamps = restart;
  plan.faults = faults;
  return plan;
}

std::string Name(const char* what, bool unpaced, bool restart, milliseconds arrival) {
  return std::string(what) + (unpaced ? ", unpaced" : ", paced") + (restart ? ", restarted" : "") +
         ", arriving at " + std::to_string(arrival.count());
}

// The clip's frame at that offset into a loop of that type, if there is one.
std::optional<demo::FlvTag> ClipFrame(std::uint8_t type, std::uint32_t offset) {
  for (const demo::FlvTag& tag : demo::FirstClip().Frames()) {
    if (tag.type == type && tag.timestamp == offset) return tag;
  }
  return std::nullopt;
}

// The faulty connection and the same one without the fault carry the same tags in the same order.
void ExpectSameTags(const ReceivedStream& faulty, const ReceivedStream& plain) {
  ASSERT_EQ(faulty.Lead().size(), plain.Lead().size());
  ASSERT_GT(std::min(faulty.Tags().size(), plain.Tags().size()), 1000u);
  for (std::size_t i = 0; i < std::min(faulty.Tags().size(), plain.Tags().size()); ++i) {
    ASSERT_EQ(faulty.Tags()[i].type, plain.Tags()[i].type) << i;
    ASSERT_EQ(faulty.Tags()[i].data, plain.Tags()[i].data) << i;
  }
}

TEST(StreamTimingFaults, AViewerStartedInsideAGopStartsWithTheVideoFrameDueNow) {
  struct Case {
    const char* name;
    bool insideGop;
    milliseconds arrival;
    bool unpaced;
    bool restart;
    std::uint32_t firstFrame;  // the broadcast time of the first frame sent
    bool key;
  };
  // The clip has a video frame every 40 ms and a key frame every second.
  const Case cases[] = {
      {"between key frames", true, milliseconds(1760), false, false, 1760, false},
      {"just after an inter frame", true, milliseconds(1779), false, true, 1760, false},
      {"unpaced", true, milliseconds(6123), true, false, 6120, false},
      {"when a key frame is due", true, milliseconds(2000), true, false, 2000, true},
      {"in the second loop", true, milliseconds(15080 + 3333), false, false, 15080 + 3320, false},
      {"without the fault: the latest key frame", false, milliseconds(1760), false, false, 1000,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.name, c.unpaced, c.restart, c.arrival));
    const ReceivedStream stream(PlanOf(c.unpaced, c.restart, {.startInsideGop = c.insideGop}),
                                c.arrival, 100'000);
    ASSERT_GT(stream.Tags().size(), 30u);
    const WalkedTag& first = stream.Tags().front();
    const std::uint32_t stamp = c.restart ? 0 : c.firstFrame;
    EXPECT_TRUE(first.IsVideoFrame());
    EXPECT_EQ(first.IsKeyFrame(), c.key);
    EXPECT_EQ(first.timestamp, stamp);
    const std::optional<demo::FlvTag> clipFrame = ClipFrame(9, c.firstFrame % 15080);
    ASSERT_TRUE(clipFrame.has_value());
    EXPECT_EQ(first.data, clipFrame->data);
    for (const WalkedTag& header : stream.Lead()) {
      if (header.IsSequenceHeader()) {
        EXPECT_EQ(header.timestamp, stamp) << "with the first frame";
      }
    }
    // What follows is the clip's, on from there.
    const auto& frames = demo::FirstClip().Frames();
    const auto at = static_cast<std::size_t>(
        std::find_if(frames.begin(), frames.end(),
                     [&](const demo::FlvTag& tag) { return tag.data == clipFrame->data; }) -
        frames.begin());
    for (std::size_t i = 1; i < 30; ++i)
      ASSERT_EQ(stream.Tags()[i].data, frames[at + i].data) << i;
  }
}

TEST(StreamTimingFaults, AudioIsStampedTheShiftLaterThanItsVideoAndNothingGoesBelowZero) {
  struct Case {
    milliseconds shift;
    milliseconds arrival;
    bool unpaced;
    bool restart;
  };
  const Case cases[] = {
      {milliseconds(300), milliseconds(0), true, false},
      {milliseconds(300), milliseconds(47'000), false, true},
      {milliseconds(-300), milliseconds(0), true, true},
      {milliseconds(-300), milliseconds(47'000), false, false},
      {milliseconds(1500), milliseconds(31'500), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name("", c.unpaced, c.restart, c.arrival) + ", shift " +
                 std::to_string(c.shift.count()));
    const ReceivedStream plain(PlanOf(c.unpaced, c.restart), c.arrival, kTwoLoops);
    const ReceivedStream shifted(PlanOf(c.unpaced, c.restart, {.audioShift = c.shift}), c.arrival,
                                 kTwoLoops);
    ExpectSameTags(shifted, plain);
    const auto audioLater = static_cast<std::uint32_t>(std::max<std::int64_t>(0, c.shift.count()));
    const auto videoLater = static_cast<std::uint32_t>(std::max<std::int64_t>(0, -c.shift.count()));
    const auto expectShifted = [&](const WalkedTag& got, const WalkedTag& was) {
      const std::uint32_t later = got.type == 8 ? audioLater : got.type == 9 ? videoLater : 0;
      EXPECT_EQ(got.timestamp, was.timestamp + later) << int{got.type} << " " << was.timestamp;
    };
    for (std::size_t i = 0; i < plain.Lead().size(); ++i)
      expectShifted(shifted.Lead()[i], plain.Lead()[i]);
    for (std::size_t i = 0; i < std::min(shifted.Tags().size(), plain.Tags().size()); ++i)
      expectShifted(shifted.Tags()[i], plain.Tags()[i]);
  }
}

TEST(StreamTimingFaults, EveryNthVideoFrameIsStampedAMillisecondBeforeTheOneSentBeforeIt) {
  struct Case {
    std::uint32_t every;
    milliseconds arrival;
    bool unpaced;
    bool restart;
  };
  const Case cases[] = {
      {25, milliseconds(0), true, false},
      {2, milliseconds(47'000), false, true},
      {7, milliseconds(13'900), true, true},
      {3, milliseconds(20'000), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name("", c.unpaced, c.restart, c.arrival) + ", every " + std::to_string(c.every));
    const ReceivedStream plain(PlanOf(c.unpaced, c.restart), c.arrival, kTwoLoops);
    const ReceivedStream early(PlanOf(c.unpaced, c.restart, {.earlyVideoEvery = c.every}),
                               c.arrival, kTwoLoops);
    ExpectSameTags(early, plain);
    std::uint32_t videoFrames = 0;
    std::uint32_t earlyFrames = 0;
    std::optional<std::uint32_t> previousVideo;
    for (std::size_t i = 0; i < std::min(early.Tags().size(), plain.Tags().size()); ++i) {
      const WalkedTag& got = early.Tags()[i];
      if (got.type != 9) {
        ASSERT_EQ(got.timestamp, plain.Tags()[i].timestamp) << i << ": only video steps back";
        continue;
      }
      const bool isEarly = ++videoFrames % c.every == 0 && previousVideo && *previousVideo > 0;
      earlyFrames += isEarly ? 1 : 0;
      ASSERT_EQ(got.timestamp, isEarly ? *previousVideo - 1 : plain.Tags()[i].timestamp) << i;
      previousVideo = got.timestamp;
    }
    EXPECT_GT(videoFrames, 700u) << "two loops of video";
    EXPECT_GE(earlyFrames + 1, videoFrames / c.every) << "one in every " << c.every;
  }
}

// What the clock says at broadcast time `time` to a connection whose first frame is at `start`:
// an hour ahead from the jump, from 0 again at the restart, and counted from the first frame
// when the connection restarts its timestamps.
std::int64_t ClockAt(std::int64_t time, std::int64_t start, std::optional<std::int64_t> jump,
                     std::optional<std::int64_t> restartAt, bool restart) {
  if (restartAt && time >= *restartAt) {
    const std::int64_t since = restart && start >= *restartAt ? start : *restartAt;
    return time - since;
  }
  const bool jumped = jump && time >= *jump;
  const bool jumpedBeforeStart = jump && start >= *jump;
  if (!restart) return time + (jumped ? kHour : 0);
  return time - start + (jumped && !jumpedBeforeStart ? kHour : 0);
}

TEST(StreamTimingFaults, TheClockJumpsAnHourAheadAndLaterStartsAgainFromZero) {
  struct Case {
    std::optional<std::int64_t> jump;
    std::optional<std::int64_t> restartAt;
    milliseconds arrival;
    bool unpaced;
    bool restart;
    std::int64_t start;  // the broadcast time of the first frame
  };
  const Case cases[] = {
      {5'000, 20'000, milliseconds(0), true, false, 0},
      {5'000, 20'000, milliseconds(3'500), false, true, 3'000},
      {5'000, 20'000, milliseconds(7'500), true, true, 7'000},
      {5'000, 20'000, milliseconds(25'500), true, false, 25'080},
      {5'000, 20'000, milliseconds(25'500), false, true, 25'080},
      {16'000, std::nullopt, milliseconds(1'000), true, false, 1'000},
      {std::nullopt, 10'000, milliseconds(2'000), false, true, 2'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name("", c.unpaced, c.restart, c.arrival) + ", jump " +
                 std::to_string(c.jump.value_or(-1)) + ", restart " +
                 std::to_string(c.restartAt.value_or(-1)));
    StreamFaults faults;
    if (c.jump) faults.clockJumpAt = milliseconds(*c.jump);
    if (c.restartAt) faults.clockRestartAt = milliseconds(*c.restartAt);
    // Without a restart of its own a plain connection's timestamps are the broadcast's times.
    const ReceivedStream plain(PlanOf(c.unpaced, false), c.arrival, kTwoLoops);
    const ReceivedStream jumping(PlanOf(c.unpaced, c.restart, faults), c.arrival, kTwoLoops);
    ExpectSameTags(jumping, plain);
    ASSERT_EQ(plain.Tags().front().timestamp, c.start);
    for (std::size_t i = 0; i < plain.Lead().size(); ++i) {
      const std::int64_t expected = plain.Lead()[i].IsScriptData()
                                        ? 0
                                        : ClockAt(c.start, c.start, c.jump, c.restartAt, c.restart);
      EXPECT_EQ(jumping.Lead()[i].timestamp, expected) << i;
    }
    // The video track shows the jump and the restart where they fall within the connection.
    bool sawJump = false;
    bool sawRestart = false;
    std::optional<std::int64_t> previousVideo;
    for (std::size_t i = 0; i < std::min(jumping.Tags().size(), plain.Tags().size()); ++i) {
      const std::int64_t time = plain.Tags()[i].timestamp;
      const std::int64_t stamp = jumping.Tags()[i].timestamp;
      ASSERT_EQ(stamp, ClockAt(time, c.start, c.jump, c.restartAt, c.restart)) << "at " << time;
      if (jumping.Tags()[i].type != 9) continue;
      sawJump = sawJump || (previousVideo && stamp >= *previousVideo + kHour);
      sawRestart = sawRestart || (previousVideo && stamp < *previousVideo);
      previousVideo = stamp;
    }
    EXPECT_EQ(sawJump, c.jump && c.start < *c.jump && (!c.restartAt || *c.jump < *c.restartAt));
    EXPECT_EQ(sawRestart, c.restartAt && c.start < *c.restartAt);
  }
}

}  // namespace
}  // namespace quillane
