#include "record/Timeline.h"

#include <algorithm>

namespace quillane {

void Timeline::BeginConnection() {
  ++connection_;
  connectionStarted_ = false;
}

std::int64_t Timeline::FrameDuration(Track track) const {
  const TrackTime& time = tracks_[static_cast<std::size_t>(track)];
  const std::size_t count = std::min(time.stepCount, kSteps);
  if (count == 0) return kDefaultFrame;
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < count; ++i)
    sum += time.steps[i];
  return std::max<std::int64_t>(1, sum / static_cast<std::int64_t>(count));
}

std::int64_t Timeline::ResumeTime() const {
  std::int64_t resume = 0;
  for (const Track track : {Track::Audio, Track::Video}) {
    const TrackTime& time = tracks_[static_cast<std::size_t>(track)];
    if (time.started) resume = std::max(resume, time.lastOut + FrameDuration(track));
  }
  return resume;
}

std::int64_t Timeline::ContinueAfter(std::int64_t from, Track track,
                                     std::int64_t composition) const {
  const TrackTime& time = tracks_[static_cast<std::size_t>(track)];
  const std::int64_t frame = FrameDuration(track);
  std::int64_t out = from + frame;
  if (time.started) out = std::max(out, time.lastShown + frame - composition);
  return out;
}

std::int64_t Timeline::ConfigurationTime(Track track) const {
  const TrackTime& time = tracks_[static_cast<std::size_t>(track)];
  // A track's first tag may go up to kMaxBack behind the clock.
  return time.started ? time.lastOut : std::max<std::int64_t>(0, clock_ - kMaxBack);
}

bool Timeline::Fits(const TrackTime& time, std::int64_t out) const {
  const std::int64_t earliest = (time.started ? time.lastOut : clock_) - kMaxBack;
  return out >= earliest && out <= clock_ + kMaxStep;
}

std::int64_t Timeline::BeginStretch(TrackTime& time, std::int64_t in, std::int64_t out) {
  ++stretch_;
  offset_ = out - in;
  time.offset = offset_;
  time.stretch = stretch_;
  time.connection = connection_;
  return out;
}

std::int64_t Timeline::Place(Track track, std::uint32_t timestamp, std::int64_t composition) {
  TrackTime& time = Of(track);
  const std::int64_t in = timestamp;
  std::int64_t out = 0;
  bool broke = false;
  bool continued = false;  // the track goes on in its own stretch: its step is a frame's
  if (!connectionStarted_) {
    // The file's first tag is its 0; a later connection's first goes one frame after the clock.
    connectionStarted_ = true;
    out = BeginStretch(time, in,
                       started_ ? std::max(ResumeTime(), ContinueAfter(0, track, composition)) : 0);
  } else if (time.stretch == stretch_ && time.connection == connection_) {
    out = in + time.offset;
    broke = !Fits(time, out);
    continued = !broke;
  } else if (const std::int64_t shared = in + offset_; Fits(time, shared)) {
    // The stream moved on since this track's last tag (a new connection, a jump seen first in
    // another track), and this track moved with it.
    out = shared;
    time.offset = offset_;
    time.stretch = stretch_;
    time.connection = connection_;
  } else if (time.connection == connection_ && Fits(time, in + time.offset)) {
    // Only the other track jumped: this one goes on as it was.
    out = in + time.offset;
    time.stretch = stretch_;
  } else {
    broke = true;
  }
  if (broke) {
    ++breaks_;
    out = BeginStretch(time, in, ContinueAfter(clock_, track, composition));
  }
  out = std::max<std::int64_t>(out, 0);
  if (time.started) {
    // A frame's step is learnt from the tags that follow one another without a break or a gap.
    const std::int64_t step = out - time.lastOut;
    if (continued && step > 0 && step <= kMaxBack) time.steps[time.stepCount++ % kSteps] = step;
    // A step back in the source's own times is held one frame after the track's last tag, where
    // a tag stamped a little early belongs (its picture's composition time with it). A tag that
    // only falls behind such a held one goes 1 ms after it, so that holding never pushes the
    // track's later tags on. A decoder takes no two frames of one track at one time.
    const std::int64_t candidate = out;
    if (out <= time.lastOut) {
      out = time.lastOut + (candidate < time.lastCandidate ? FrameDuration(track) : 1);
    }
    time.lastCandidate = candidate;
  }
  if (!time.started) time.lastCandidate = out;
  time.lastShown = time.started ? std::max(time.lastShown, out + composition) : out + composition;
  started_ = true;
  time.started = true;
  time.lastOut = out;
  clock_ = std::max(clock_, out);
  return out;
}

}  // namespace quillane
