// Tags a live stream leaves out: an audio gap (video runs on), a video pause (audio runs on, and
// video comes back with a key frame), and both at once. They happen once in the broadcast's own
// time: a connection sees them where it covers that time, paced or unpaced, and its other tags
// are those of the same connection without the fault.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ReceivedStream.h"

namespace quillane {
namespace {

using demo::StreamFaults;
using demo::StreamPlan;
using demo::TimeSpan;
using demo_test::ReceivedStream;
using demo_test::WalkedTag;
using std::chrono::milliseconds;

constexpr std::size_t kTwoLoops = 1'100'000;

StreamPlan PlanOf(bool unpaced, bool restart, StreamFaults faults = {}) {
  StreamPlan plan;
  plan.unpaced = unpaced;
  plan.restartTimestamps = restart;
  plan.faults = faults;
  return plan;
}

struct Case {
  const char* name;
  std::optional<TimeSpan> audioGap;
  std::optional<TimeSpan> videoPause;
  milliseconds arrival;
  bool unpaced;
  bool restart;
};

// The broadcast time video comes back at after the pause: the first key frame at or after its
// end, as the connection without the pause has it. Its timestamps are the broadcast's times.
std::optional<std::uint32_t> VideoBackAt(const ReceivedStream& plain, const TimeSpan& pause) {
  for (const WalkedTag& tag : plain.Tags()) {
    if (tag.IsKeyFrame() && tag.timestamp >= pause.End().count()) return tag.timestamp;
  }
  return std::nullopt;
}

// The tags of the connection without the faults that the faults leave out, by their place.
std::vector<bool> LeftOut(const Case& c, const ReceivedStream& plain) {
  std::optional<std::uint32_t> videoBack;
  if (c.videoPause) videoBack = VideoBackAt(plain, *c.videoPause);
  std::vector<bool> out;
  for (const WalkedTag& tag : plain.Tags()) {
    const milliseconds time(tag.timestamp);
    const bool audioOut = tag.type == 8 && c.audioGap && c.audioGap->Holds(time);
    const bool videoOut = tag.type == 9 && c.videoPause && time >= c.videoPause->from &&
                          (!videoBack || tag.timestamp < *videoBack);
    out.push_back(audioOut || videoOut);
  }
  return out;
}

TEST(StreamLeftOutTags, AGapOrAPauseLeavesOutItsTrackForItsStretchOfTheBroadcastOnce) {
  const TimeSpan gap{milliseconds(10'000), milliseconds(12'000)};  // across the loop at 15080
  const Case cases[] = {
      {"an audio gap", gap, std::nullopt, milliseconds(0), true, false},
      {"an audio gap, arriving inside it", gap, std::nullopt, milliseconds(12'000), false, true},
      {"an audio gap from the start", TimeSpan{milliseconds(0), milliseconds(3'000)}, std::nullopt,
       milliseconds(0), true, true},
      {"an audio gap the connection came after", TimeSpan{milliseconds(3'000), milliseconds(5'000)},
       std::nullopt, milliseconds(9'000), true, false},
      {"a video pause", std::nullopt, TimeSpan{milliseconds(3'020), milliseconds(5'000)},
       milliseconds(0), true, false},
      {"a video pause across the loop", std::nullopt,
       TimeSpan{milliseconds(14'500), milliseconds(1'000)}, milliseconds(0), false, false},
      {"a video pause, arriving inside it", std::nullopt,
       TimeSpan{milliseconds(3'020), milliseconds(5'000)}, milliseconds(5'000), false, true},
      {"a video pause that ends at a key frame", std::nullopt,
       TimeSpan{milliseconds(5'000), milliseconds(4'000)}, milliseconds(0), true, true},
      {"both at once", TimeSpan{milliseconds(5'000), milliseconds(10'000)},
       TimeSpan{milliseconds(5'000), milliseconds(10'000)}, milliseconds(0), true, false},
      {"both, overlapping", TimeSpan{milliseconds(4'000), milliseconds(4'000)},
       TimeSpan{milliseconds(6'000), milliseconds(6'000)}, milliseconds(2'000), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a restart of its own a plain connection's timestamps are the broadcast's times.
    const ReceivedStream plain(PlanOf(c.unpaced, false), c.arrival, 2 * kTwoLoops);
    const ReceivedStream faulty(
        PlanOf(c.unpaced, c.restart, {.audioGap = c.audioGap, .videoPause = c.videoPause}),
        c.arrival, kTwoLoops);
    ASSERT_EQ(faulty.Lead().size(), plain.Lead().size());
    const std::uint32_t start = plain.Tags().front().timestamp;
    const std::vector<bool> out = LeftOut(c, plain);
    std::size_t kept = 0;
    std::size_t reached = 0;  // the plain connection's tags compared
    for (; reached < plain.Tags().size() && kept < faulty.Tags().size(); ++reached) {
      const std::size_t i = reached;
      if (out[i]) continue;
      const WalkedTag& expected = plain.Tags()[i];
      const WalkedTag& got = faulty.Tags()[kept++];
      ASSERT_EQ(got.type, expected.type) << "at " << expected.timestamp;
      ASSERT_EQ(got.data, expected.data) << "at " << expected.timestamp;
      ASSERT_EQ(got.timestamp, c.restart ? expected.timestamp - start : expected.timestamp)
          << "the true timestamps";
    }
    EXPECT_EQ(kept, faulty.Tags().size()) << "every tag sent is one of the broadcast's";
    EXPECT_GT(kept, 1000u);
    // Video comes back with a key frame.
    bool videoWasOut = false;
    for (std::size_t i = 0; i < reached; ++i) {
      if (plain.Tags()[i].type != 9) continue;
      if (videoWasOut && !out[i]) {
        EXPECT_TRUE(plain.Tags()[i].IsKeyFrame()) << "at " << plain.Tags()[i].timestamp;
      }
      videoWasOut = out[i];
    }
    if (c.audioGap && c.arrival < c.audioGap->End()) {
      EXPECT_NE(std::find(out.begin(), out.end(), true), out.end()) << "the gap is seen";
    }
  }
}

TEST(StreamLeftOutTags, TheFirstVideoTagAfterAPauseIsAKeyFrame) {
  struct PauseCase {
    TimeSpan pause;
    milliseconds arrival;
    std::uint32_t backAt;  // the broadcast time of the first video tag after the pause
  };
  // The clip's key frames are a second apart, at 0, 1000 ... 14000 of each 15080 ms loop.
  const PauseCase cases[] = {
      {{milliseconds(3'020), milliseconds(5'000)}, milliseconds(0), 9'000},
      {{milliseconds(14'500), milliseconds(1'000)}, milliseconds(0), 15'080 + 1'000},
      {{milliseconds(14'500), milliseconds(400)}, milliseconds(0), 15'080},
      {{milliseconds(5'000), milliseconds(4'000)}, milliseconds(6'500), 9'000},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(c.pause.from.count());
    const ReceivedStream stream(PlanOf(true, false, {.videoPause = c.pause}), c.arrival, kTwoLoops);
    std::optional<WalkedTag> firstAfter;
    for (const WalkedTag& tag : stream.Tags()) {
      if (tag.type != 9) continue;
      EXPECT_FALSE(tag.timestamp >= c.pause.from.count() && tag.timestamp < c.backAt)
          << "video at " << tag.timestamp;
      if (tag.timestamp >= c.pause.from.count() && !firstAfter) firstAfter = tag;
    }
    ASSERT_TRUE(firstAfter.has_value());
    EXPECT_EQ(firstAfter->timestamp, c.backAt);
    EXPECT_TRUE(firstAfter->IsKeyFrame());
  }
}

// Where neither track goes out for days, the stream goes on after the silence, with video from a
// key frame.
TEST(StreamLeftOutTags, AfterALongSilenceOfBothTracksTheStreamGoesOnFromAKeyFrame) {
  const TimeSpan days{milliseconds(5'000), std::chrono::hours(24 * 30)};
  const ReceivedStream stream(PlanOf(true, false, {.audioGap = days, .videoPause = days}),
                              milliseconds(0), 400'000);
  std::optional<std::size_t> after;
  for (std::size_t i = 0; i < stream.Tags().size(); ++i) {
    if (stream.Tags()[i].timestamp < 5'000) continue;
    after = i;
    break;
  }
  ASSERT_TRUE(after.has_value());
  ASSERT_GT(*after, 0u);
  EXPECT_LT(stream.Tags()[*after - 1].timestamp, 5'000u);
  EXPECT_GE(stream.Tags()[*after].timestamp, days.End().count());
  std::optional<WalkedTag> video;
  for (std::size_t i = *after; i < stream.Tags().size() && !video; ++i) {
    if (stream.Tags()[i].type == 9) video = stream.Tags()[i];
  }
  ASSERT_TRUE(video.has_value());
  EXPECT_TRUE(video->IsKeyFrame());
}

}  // namespace
}  // namespace quillane
