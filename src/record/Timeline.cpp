#include "record/Timeline.h"

#include <algorithm>

namespace quillane {

void Timeline::BeginConnection() {
  if (originSet_) firstConnection_ = false;
  connectionOffsetSet_ = false;
  for (TrackTime& track : tracks_) {
    if (track.started) track.breakNext = true;
  }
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

std::int64_t Timeline::ConfigurationTime(Track track) const {
  const TrackTime& time = tracks_[static_cast<std::size_t>(track)];
  if (time.started) return time.lastOut;
  // A track new on a later connection joins where the file stands.
  return firstConnection_ ? 0 : mediaTime_;
}

std::int64_t Timeline::Place(Track track, std::uint32_t timestamp) {
  TrackTime& time = Of(track);
  const bool media = track != Track::Data;
  const std::int64_t in = timestamp;
  std::int64_t out = 0;
  if (!time.started) {
    if (media && !originSet_) {
      originSet_ = true;
      originOffset_ = -in;
    }
    if (!originSet_) {
      // Script data ahead of the first frame (the stream's metadata) belongs at the start.
      time.offset = -in;
    } else if (firstConnection_) {
      // The first connection: every track shares the origin of the first media tag.
      time.offset = originOffset_;
      out = std::max<std::int64_t>(0, in + time.offset);
    } else {
      // A track that appears only on a later connection joins the file where it stands.
      out = mediaTime_;
      time.offset = out - in;
    }
  } else {
    const std::int64_t step = in - time.lastIn;
    if (time.breakNext && media) {
      if (!connectionOffsetSet_) {
        connectionOffsetSet_ = true;
        connectionOffset_ = ResumeTime() - in;
      }
      out = in + connectionOffset_;
      // A track far from the others on the new connection continues on its own.
      if (out < time.lastOut - kMaxSkew || out > time.lastOut + kMaxStep) {
        out = time.lastOut + FrameDuration(track);
      }
      time.offset = out - in;
    } else if (time.breakNext || step < 0 || step > kMaxStep) {
      out = time.lastOut + FrameDuration(track);
      time.offset = out - in;
    } else {
      out = in + time.offset;
      if (step > 0) time.steps[time.stepCount++ % kSteps] = step;
    }
    out = std::max(out, time.lastOut);
  }
  time.started = true;
  time.breakNext = false;
  time.lastIn = timestamp;
  time.lastOut = out;
  if (media) mediaTime_ = std::max(mediaTime_, out);
  return out;
}

}  // namespace quillane
