#pragma once

// One time line for a recording made of many connections. A live stream's timestamps start
// wherever the server likes, start again at 0 on a new connection, or jump; a player wants a
// file whose time starts at 0 and runs on. A new connection continues the file once for all its
// tracks: its first audio or video tag is placed one frame after the latest track's last tag, and
// the connection's other tracks share that offset, so that audio and video stay in step as the
// new connection has them (continuing each track on its own would shift one against the other
// by however far apart they were when the old connection broke, more with every reconnection).
// Within a connection, where a track's time breaks (a step backwards, a step forwards of more
// than kMaxStep), its next tag is placed one frame after its last one. The tags after a break
// keep their distances, and per track the times handed out never go backwards.

#include <array>
#include <chrono>
#include <cstdint>

namespace quillane {

enum class Track { Audio, Video, Data };

class Timeline {
 public:
  // A forward step longer than this is a break, not a pause.
  static constexpr std::int64_t kMaxStep = 10'000;
  // How far before its own last tag a new connection may place a track to keep it in step with
  // the others (its tags are held at its last time meanwhile); further, or more than kMaxStep
  // after, and the track continues on its own.
  static constexpr std::int64_t kMaxSkew = 1'000;
  // One frame when a track's frame duration is not known yet.
  static constexpr std::int64_t kDefaultFrame = 40;

  // The next tag of every track begins a new stretch: it continues the file's time rather than
  // its own.
  void BeginConnection();

  // The file time, in milliseconds, of a tag of `track` that the stream stamped `timestamp`.
  // Call it only for tags that are written: a tag dropped is no frame of the file.
  std::int64_t Place(Track track, std::uint32_t timestamp);

  // The file time for a decoder configuration of `track`: no later than the track's next frame,
  // and no earlier than its last. A configuration is no frame: it leaves the track's time as it
  // is, so that the first frame, not a configuration stamped 0, sets the file's origin.
  std::int64_t ConfigurationTime(Track track) const;

  // The latest file time handed out to an audio or video tag; 0 before any.
  std::int64_t MediaTime() const { return mediaTime_; }

  // The track's frame duration as its last few steps show it (kDefaultFrame when unknown).
  std::int64_t FrameDuration(Track track) const;

 private:
  static constexpr std::size_t kSteps = 8;  // steps averaged for the frame duration

  struct TrackTime {
    bool started = false;    // a tag of the track has been placed
    bool breakNext = false;  // its next tag begins a new stretch
    std::uint32_t lastIn = 0;
    std::int64_t lastOut = 0;
    std::int64_t offset = 0;  // file time minus stream time within the current stretch
    std::array<std::int64_t, kSteps> steps{};
    std::size_t stepCount = 0;
  };

  TrackTime& Of(Track track) { return tracks_[static_cast<std::size_t>(track)]; }
  // Where the file continues after a new connection: one frame past the latest track.
  std::int64_t ResumeTime() const;

  std::array<TrackTime, 3> tracks_{};
  // Until the first audio or video tag, the file's time has no origin: that tag is placed at 0,
  // and the first connection's other tracks share its offset, so that they stay in step.
  bool originSet_ = false;
  std::int64_t originOffset_ = 0;
  bool firstConnection_ = true;
  // The offset the current connection's audio and video share, once its first of them is placed.
  bool connectionOffsetSet_ = false;
  std::int64_t connectionOffset_ = 0;
  std::int64_t mediaTime_ = 0;
};

}  // namespace quillane
