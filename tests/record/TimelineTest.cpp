// One time line across connections: the file starts at 0, a new connection continues one frame
// after the latest track with its tracks in step, a jump continues its track one frame after its
// last tag, the tags after either keep their distances, and per track the file's time never goes
// backwards.

#include <gtest/gtest.h>

#include <vector>

#include "record/Timeline.h"

namespace quillane {
namespace {

constexpr Track A = Track::Audio;
constexpr Track V = Track::Video;
constexpr Track D = Track::Data;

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
       {Tag(D, 0, 0), Tag(V, 5000, 0), Tag(A, 5010, 10), Tag(V, 5040, 40), Tag(A, 5033, 33)}},
      {"a track that starts before the first media tag's time stays at 0 until it passes it",
       {Tag(V, 1000, 0), Tag(A, 980, 0), Tag(A, 1003, 3)}},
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
      {"a track far from the others on a new connection continues on its own",
       {Tag(V, 0, 0), Tag(A, 0, 0), Tag(V, 40, 40), Tag(A, 23, 23), Connect(), Tag(V, 1000, 80),
        Tag(A, 90000, 46), Tag(A, 90023, 69), Tag(V, 1040, 120)}},
      {"a track far behind the others on a new connection continues on its own",
       {Tag(V, 0, 0), Tag(A, 0, 0), Tag(V, 40, 40), Tag(A, 23, 23), Connect(), Tag(V, 90000, 80),
        Tag(A, 0, 46), Tag(A, 23, 69), Tag(V, 90040, 120)}},
      {"a jump backwards within a connection",
       {Tag(V, 60000, 0), Tag(V, 60040, 40), Tag(V, 100, 80), Tag(V, 140, 120)}},
      {"a jump forwards of more than 10 s within a connection",
       {Tag(V, 0, 0), Tag(V, 40, 40), Tag(V, 10041, 80), Tag(V, 10081, 120)}},
      {"a pause of up to 10 s is kept", {Tag(V, 0, 0), Tag(V, 10000, 10000), Tag(V, 10040, 10040)}},
      {"a step that would go back in file time is held at the last time",
       {Tag(V, 1000, 0), Tag(A, 990, 0), Tag(A, 995, 0), Tag(A, 1030, 30)}},
      {"a track first seen on a later connection joins where the file stands",
       {Tag(V, 0, 0), Tag(V, 40, 40), Connect(), Tag(V, 0, 80), Tag(A, 777, 80), Tag(A, 800, 103)}},
      {"a connection that gave nothing does not end the first one's shared origin",
       {Connect(), Connect(), Tag(V, 300, 0), Tag(A, 310, 10)}},
      {"timestamps near the 32-bit end",
       {Tag(V, 0xFFFFFF00u, 0), Tag(V, 0xFFFFFF28u, 40), Connect(), Tag(V, 5, 80)}},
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
      if (step.track != D) media = std::max(media, step.out);
    }
    EXPECT_EQ(timeline.MediaTime(), media);
  }
}

TEST(Timeline, ATracksTimeNeverGoesBackwards) {
  // Timestamps that wander: up, down, far up, restarts; per track the file time only grows.
  const std::uint32_t wandering[] = {5,  45, 20, 20, 99999, 100039, 0,     1,
                                     40, 3,  3,  70, 11000, 11040,  11000, 0xFFFFFFFFu};
  Timeline timeline;
  std::int64_t last[3] = {-1, -1, -1};
  for (int round = 0; round < 3; ++round) {
    timeline.BeginConnection();
    for (std::size_t i = 0; i < std::size(wandering); ++i) {
      const Track track = static_cast<Track>((i + round) % 3);
      const std::int64_t out = timeline.Place(track, wandering[i]);
      EXPECT_GE(out, last[static_cast<int>(track)]) << "round " << round << ", tag " << i;
      last[static_cast<int>(track)] = out;
    }
  }
}

}  // namespace
}  // namespace quillane
