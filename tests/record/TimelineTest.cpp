// One time line for the file: it starts at 0, a break of the stream's clock (a jump ahead of the
// file's clock, a jump back behind a track's last tag) and a new connection move every track by
// one offset, a track's own gap is kept, a small step back is held, and per track the file's
// time always goes forwards.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "record/Timeline.h"

namespace quillane {
namespace {

constexpr Track A = Track::Audio;
constexpr Track V = Track::Video;

// One step of a case: a new connection, or a tag of a track with the stream's timestamp and the
// file time it must get.
struct Step {
  bool newConnection = false;
  Track track = V;
  std::uint32_t in = 0;
  std::int64_t out = 0;
};

Step Connect() {
  return {true};
}
Step Tag(Track track, std::uint32_t in, std::int64_t out) {
  return {false, track, in, out};
}

struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(Timeline, PlacesEveryTag) {
  const Case cases[] = {
      {"the first connection starts the file at 0, tracks in step",
       {Tag(V, 5000, 0), Tag(A, 5010, 10), Tag(V, 5040, 40), Tag(A, 5033, 33)}},
      {"a track a little behind the first frame starts at 0",
       {Tag(V, 1000, 0), Tag(A, 980, 0), Tag(A, 1003, 3)}},
      {"a time stamped twice does not push the track's next tags on",
       {Tag(V, 0, 0), Tag(V, 40, 40), Tag(V, 80, 80), Tag(V, 80, 81), Tag(V, 120, 120),
        Tag(V, 160, 160)}},
      {"a track far behind the first frame is not pressed to 0: it joins where the file stands",
       {Tag(V, 100000, 0), Tag(V, 100040, 40), Tag(A, 0, 80), Tag(A, 23, 103), Tag(V, 100080, 80),
        Tag(A, 46, 126), Tag(V, 100120, 120)}},
      {"a new connection whose timestamps restart at 0 runs on one frame later",
       {Tag(V, 0, 0), Tag(V, 40, 40), Tag(V, 80, 80), Connect(), Tag(V, 0, 120), Tag(V, 40, 160)}},
      {"a new connection whose timestamps run on past a gap still follows on at once",
       {Tag(V, 100, 0), Tag(V, 140, 40), Connect(), Tag(V, 9140, 80), Tag(V, 9180, 120)}},
      {"the frame is the average of the last steps",
       {Tag(V, 0, 0), Tag(V, 30, 30), Tag(V, 60, 60), Tag(V, 120, 120), Connect(), Tag(V, 7, 160)}},
      {"40 ms when the track's frame is not known", {Tag(V, 500, 0), Connect(), Tag(V, 0, 40)}},
      {"a new connection's tracks share one offset, one frame past the latest track",
       {Tag(V, 0, 0), Tag(A, 0, 0), Tag(A, 23, 23), Tag(V, 40, 40), Tag(A, 46, 46), Connect(),
        Tag(A, 3, 80), Tag(V, 0, 77), Tag(A, 26, 103), Tag(V, 40, 117)}},
      {"tracks that broke off apart are in step again on the new connection",
       {Tag(V, 0, 0), Tag(V, 40, 40), Tag(A, 517, 517), Tag(A, 540, 540), Connect(),
        Tag(V, 10000, 563), Tag(A, 10000, 563), Tag(V, 10040, 603), Tag(A, 10023, 586)}},
      {"a track far ahead of the others on a new connection continues on its own",
       {Tag(V, 0, 0), Tag(A, 0, 0), Tag(V, 40, 40), Tag(A, 23, 23), Connect(), Tag(V, 1000, 80),
        Tag(A, 90000, 103), Tag(A, 90023, 126), Tag(V, 1040, 120)}},
      {"a track far behind the others on a new connection continues on its own",
       {Tag(V, 0, 0), Tag(A, 0, 0), Tag(V, 40, 40), Tag(A, 23, 23), Connect(), Tag(V, 90000, 80),
        Tag(A, 0, 103), Tag(A, 23, 126), Tag(V, 90040, 120)}},
      {"the whole stream jumps back: both tracks move by one offset",
       {Tag(V, 60000, 0), Tag(A, 60010, 10), Tag(V, 60040, 40), Tag(A, 60033, 33), Tag(V, 100, 80),
        Tag(A, 110, 90), Tag(V, 140, 120), Tag(A, 133, 113)}},
      {"the whole stream jumps forward by an hour: both tracks move by one offset",
       {Tag(V, 0, 0), Tag(A, 10, 10), Tag(V, 40, 40), Tag(A, 33, 33), Tag(V, 3'600'040, 80),
        Tag(A, 3'600'033, 73), Tag(V, 3'600'080, 120), Tag(A, 3'600'056, 96)}},
      {"a forward step of more than 10 s past the clock is a break",
       {Tag(V, 0, 0), Tag(V, 40, 40), Tag(V, 10041, 80), Tag(V, 10081, 120)}},
      {"a pause of up to 10 s is kept", {Tag(V, 0, 0), Tag(V, 10000, 10000), Tag(V, 10040, 10040)}},
      {"a small step back within a track is held one frame after its last; nothing else moves",
       {Tag(V, 0, 0), Tag(A, 10, 10), Tag(V, 40, 40), Tag(V, 39, 80), Tag(A, 33, 33),
        Tag(V, 120, 120), Tag(A, 56, 56)}},
      {"a track's own gap is kept as the source timed it",
       {Tag(V, 0, 0), Tag(A, 10, 10), Tag(V, 5000, 5000), Tag(V, 9000, 9000), Tag(V, 12000, 12000),
        Tag(A, 12010, 12010), Tag(V, 12040, 12040)}},
      {"only one track jumping moves only that track",
       {Tag(V, 0, 0), Tag(A, 0, 0), Tag(V, 40, 40), Tag(A, 23, 23), Tag(A, 500'000, 63),
        Tag(V, 80, 80), Tag(A, 500'023, 86), Tag(V, 120, 120)}},
      {"a track first seen on a later connection keeps its distance on that connection",
       {Tag(V, 0, 0), Tag(V, 40, 40), Connect(), Tag(V, 0, 80), Tag(A, 777, 857),
        Tag(A, 800, 880)}},
      {"a connection that gave nothing does not end the first one's shared origin",
       {Connect(), Connect(), Tag(V, 300, 0), Tag(A, 310, 10)}},
      {"timestamps near the 32-bit end",
       {Tag(V, 0xFFFFFF00u, 0), Tag(V, 0xFFFFFF28u, 40), Connect(), Tag(V, 5, 80)}},
      {"timestamps that wrap past the 32-bit end run on one frame later",
       {Tag(V, 0xFFFFFFB0u, 0), Tag(V, 0xFFFFFFD8u, 40), Tag(V, 0, 80), Tag(V, 40, 120)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timeline timeline;
    std::int64_t media = 0;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE(i);
      if (step.newConnection) {
        timeline.BeginConnection();
        continue;
      }
      EXPECT_EQ(timeline.Place(step.track, step.in), step.out);
      media = std::max(media, step.out);
    }
    EXPECT_EQ(timeline.MediaTime(), media);
  }
}

// Pictures shown later than they are decoded (B-frames): a new stretch begins after the latest
// picture shown, so that the new connection's first picture is never shown at the time of one
// before it.
TEST(Timeline, ANewStretchBeginsAfterTheLatestPictureShown) {
  Timeline timeline;
  EXPECT_EQ(timeline.Place(Track::Video, 1000, 80), 0);
  EXPECT_EQ(timeline.Place(Track::Video, 1040, 160), 40);  // shown at 200
  EXPECT_EQ(timeline.Place(Track::Video, 1080, 0), 80);    // shown at 80
  timeline.BeginConnection();
  // One frame after 80 would show this key frame at 120 + 80, at the time of the one shown at
  // 200: it goes one frame after that picture instead.
  EXPECT_EQ(timeline.Place(Track::Video, 5000, 80), 160);
  EXPECT_EQ(timeline.Place(Track::Video, 5040, 0), 200);
  // A jump within the connection, the same.
  EXPECT_EQ(timeline.Place(Track::Video, 90000, 160), 240);
}

TEST(Timeline, ATracksTimeAlwaysGoesForwards) {
  // Timestamps that wander: up, down, far up, restarts, the same twice; per track the file time
  // only grows, so that no decoder gets two frames of one track at one time.
  const std::uint32_t wandering[] = {5,  45, 20, 20, 99999, 100039, 0,     1,
                                     40, 3,  3,  70, 11000, 11040,  11000, 0xFFFFFFFFu};
  Timeline timeline;
  std::int64_t last[2] = {-1, -1};
  for (int round = 0; round < 3; ++round) {
    timeline.BeginConnection();
    for (std::size_t i = 0; i < std::size(wandering); ++i) {
      const Track track = static_cast<Track>((i + round) % 2);
      const std::int64_t out = timeline.Place(track, wandering[i]);
      EXPECT_GT(out, last[static_cast<int>(track)]) << "round " << round << ", tag " << i;
      last[static_cast<int>(track)] = out;
    }
  }
}

// A source whose audio stands `skew` ms after its video (both tracks timed by one clock), sent
// for 40 s as a server interleaves them, with its clock misbehaving as `misbehave` says. However
// the clock jumps and the connections break, at the end the file has audio and video as far
// apart as the source had them, within a frame.
TEST(Timeline, TheSourcesDistanceBetweenAudioAndVideoIsKept) {
  struct Source {
    std::int64_t time = 0;  // the source's own clock for this moment
    Track track = V;
    bool newConnection = false;
  };
  // What the server does to the timestamp of a tag at source time `t` (the n-th video tag, or
  // an audio one), or -1 to leave the tag out.
  using Misbehaviour = std::function<std::int64_t(std::int64_t t, Track track, int videoIndex)>;
  const struct {
    const char* name;
    std::int64_t skew;
    Misbehaviour misbehave;
    int reconnectEvery;  // video tags; 0: never
  } cases[] = {
      {"a video tag 1 ms early every 50 frames", 0,
       [](std::int64_t t, Track track, int n) { return track == V && n % 50 == 49 ? t - 41 : t; },
       0},
      {"audio 300 ms ahead of video", 300, [](std::int64_t t, Track, int) { return t; }, 0},
      {"audio 300 ms ahead, reconnections restarting at 0", 300,
       [](std::int64_t t, Track, int n) { return t - (n / 200) * 8000; }, 200},
      {"the clock jumps ahead an hour at 10 s and back to 0 at 25 s", 0,
       [](std::int64_t t, Track, int) {
         if (t >= 25'000) return t - 25'000;
         return t >= 10'000 ? t + 3'600'000 : t;
       },
       0},
      {"12 s without audio from 5 s", 0,
       [](std::int64_t t, Track track, int) {
         return track == A && t >= 5'000 && t < 17'000 ? -1 : t;
       },
       0},
      {"audio 120 ms behind, reconnections running on past a gap", -120,
       [](std::int64_t t, Track, int n) { return t + (n / 150) * 30'000; }, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The source: video every 40 ms, audio every 23 ms, in the order of their times.
    std::vector<Source> source;
    std::int64_t video = 1000;
    std::int64_t audio = 1000 + c.skew;
    int videoTags = 0;
    while (video < 41'000) {
      if (audio < video) {
        source.push_back({audio, A});
        audio += 23;
      } else {
        const bool reconnect =
            c.reconnectEvery > 0 && videoTags > 0 && videoTags % c.reconnectEvery == 0;
        source.push_back({video, V, reconnect});
        video += 40;
        ++videoTags;
      }
    }
    Timeline timeline;
    std::int64_t lastOut[2] = {-1, -1};
    std::int64_t lastSource[2] = {0, 0};
    int videoIndex = 0;
    for (const Source& tag : source) {
      if (tag.newConnection) timeline.BeginConnection();
      const std::int64_t stamped = c.misbehave(tag.time, tag.track, videoIndex);
      if (tag.track == V) ++videoIndex;
      if (stamped < 0) continue;
      const std::int64_t out = timeline.Place(tag.track, static_cast<std::uint32_t>(stamped));
      const int track = static_cast<int>(tag.track);
      ASSERT_GT(out, lastOut[track]);
      lastOut[track] = out;
      lastSource[track] = tag.time;
    }
    const std::int64_t sourceDistance = lastSource[0] - lastSource[1];
    const std::int64_t fileDistance = lastOut[0] - lastOut[1];
    EXPECT_NEAR(static_cast<double>(fileDistance), static_cast<double>(sourceDistance), 40.0);
  }
}

}  // namespace
}  // namespace quillane
