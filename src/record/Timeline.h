#pragma once

// One time line for a recording made of many connections. A live stream's timestamps start
// wherever the server likes, start again at 0 on a new connection, or jump; a player wants a
// file whose time starts at 0 and runs on, with audio and video as far apart as the source had
// them. So the file has one clock, the latest time written whichever the track, and the stream
// one offset to it:
// - The first audio or video tag is the file's 0; every track shares its offset.
// - A tag more than kMaxStep ahead of the clock, or more than kMaxBack behind its own track's last
//   tag, is a break: the stream's clock jumped. The tag goes one frame after the clock, and the
//   other tracks follow it by the same offset when their next tag fits it (they jumped too),
//   keeping their own otherwise (only one track jumped).
// - A new connection continues the file the same way at its first tag: one frame after the
//   clock, its other tracks sharing that offset.
// Where a track shows its frames in another order than it decodes them (video with B-frames: a
// composition time after the timestamp), a new stretch also begins after the latest frame shown,
// so that no picture of the new stretch is shown at the time of one before it.
// - A track's own gap (audio missing while video runs on) is kept as the source timed it.
// - A small step back within a track is held: the tag goes one frame after its track's last.
// Per track the times handed out always go forwards.

#include <array>
#include <cstdint>

namespace quillane {

enum class Track { Audio, Video };

class Timeline {
 public:
  // A forward step longer than this, from the file's clock, is a break, not a pause.
  static constexpr std::int64_t kMaxStep = 10'000;
  // A step back longer than this, from the track's last tag, is a break, not jitter.
  static constexpr std::int64_t kMaxBack = 1'000;
  // One frame when a track's frame duration is not known yet.
  static constexpr std::int64_t kDefaultFrame = 40;

  // The next tag begins a new connection's stretch: it continues the file's time.
  void BeginConnection();

  // The file time, in milliseconds, of a tag of `track` that the stream stamped `timestamp`, its
  // frame shown `composition` ms after it. Call it only for tags that are written: a tag dropped
  // is no frame of the file.
  std::int64_t Place(Track track, std::uint32_t timestamp, std::int64_t composition = 0);

  // The file time for a decoder configuration of `track`: no later than the track's next tag
  // and no earlier than its last.
  std::int64_t ConfigurationTime(Track track) const;

  // The file's clock: the latest time handed out; 0 before any.
  std::int64_t MediaTime() const { return clock_; }
  // Whether any tag has been placed.
  bool Started() const { return started_; }
  // How many breaks were closed up (connections not counted).
  int Breaks() const { return breaks_; }

  // The track's frame duration as its last few steps show it (kDefaultFrame when unknown).
  std::int64_t FrameDuration(Track track) const;

 private:
  static constexpr std::size_t kSteps = 8;  // steps averaged for the frame duration

  struct TrackTime {
    bool started = false;  // a tag of the track has been placed
    int connection = -1;   // the connection its offset was found on
    int stretch = -1;      // the stretch of the stream it was on at its last tag
    std::int64_t lastOut = 0;
    std::int64_t lastCandidate = 0;  // where its last tag fell before it was held, if it was
    std::int64_t lastShown = 0;      // the latest time one of its frames is shown
    std::int64_t offset = 0;         // file time minus stream time
    std::array<std::int64_t, kSteps> steps{};
    std::size_t stepCount = 0;
  };

  TrackTime& Of(Track track) { return tracks_[static_cast<std::size_t>(track)]; }
  // Whether a tag at file time `out` continues `time` without a break.
  bool Fits(const TrackTime& time, std::int64_t out) const;
  // Where a new stretch of `track`'s tag shown `composition` after it continues the file: one
  // frame past `from`, and past the latest frame the track showed.
  std::int64_t ContinueAfter(std::int64_t from, Track track, std::int64_t composition) const;
  // Where the file continues after a new connection: one frame past the latest track.
  std::int64_t ResumeTime() const;
  // A new stretch of the stream beginning with `track`'s tag at `in`, placed at `out`.
  std::int64_t BeginStretch(TrackTime& time, std::int64_t in, std::int64_t out);

  std::array<TrackTime, 2> tracks_{};
  bool started_ = false;
  bool connectionStarted_ = false;  // the current connection has placed a tag
  int connection_ = 0;
  // A stretch is a run of the stream's time without a jump; its offset is the stream's.
  int stretch_ = 0;
  std::int64_t offset_ = 0;
  std::int64_t clock_ = 0;
  int breaks_ = 0;
};

}  // namespace quillane
