/*
 * Runs a recording as a loop of connections. Each pass feeds the fetched bytes to the FLV joiner,
 * whose header and tag callbacks write into the output; OnTag also tracks frame times, resumption
 * and progress. When a fetch returns, the flags its callbacks set and the stop decide whether to
 * finish; otherwise the cause is named, the retry policy is told, and FindStreamAgain waits and
 * looks the room up for a new address. Run must set stop_, onEvent_ and onProgress_ before any
 * callback fires, since OnTag and ReportProgress dereference them.
 */
#include "record/Recorder.h"

#include <algorithm>

#include "record/FlvFormat.h"
#include "room/QualityChoice.h"
#include "room/RoomReadText.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

using Clock = RetryPolicy::Clock;

// Sequence headers and script data are not frames, so they never count toward the duration, frame
// timing or resumption.
bool IsFrame(const JoinedTag& tag) {
  return !tag.sequenceHeader && (tag.type == static_cast<std::uint8_t>(flv::TagType::Audio) ||
                                 tag.type == static_cast<std::uint8_t>(flv::TagType::Video));
}

std::chrono::milliseconds Since(Clock::time_point then) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then);
}

}  // namespace

Recorder::Recorder(RecordingSource source, RecordingOptions options, RecordingOutput& output)
    : source_(std::move(source)),
      options_(std::move(options)),
      output_(output),
      stream_(
          [this](std::string_view header) {
            // The result is kept so that Run, once the fetch returns, can tell a write failure
            // from a stream failure.
            writeFailed_ = !output_.WriteHeader(header);
            return !writeFailed_;
          },
          [this](const JoinedTag& tag) { return OnTag(tag); }),
      retry_(options_.retryFor, options_.random) {}

bool Recorder::OnTag(const JoinedTag& tag) {
  const bool frame = IsFrame(tag);
  // Only frames are checked, and the one at the limit is not written: with a duration of 60 000
  // ms, a frame at 59 999 goes in and one at 60 000 stops the joiner.
  if (frame && options_.duration && tag.time >= options_.duration->count()) {
    durationReached_ = true;
    return false;
  }
  if (!output_.WriteTag(tag)) {
    writeFailed_ = true;
    return false;
  }
  if (frame) {
    // max keeps the reported stream time from going back when a frame's time is earlier than a
    // previous one.
    writtenTime_ = std::max(writtenTime_, tag.time);
    lastFrameAt_ = Clock::now();
    if (!firstFrameAt_) {
      firstFrameAt_ = lastFrameAt_;
      firstFrameTime_ = tag.time;
    }
  }
  // The first frame after a loss ends it: gap is the wall time since the loss, and the count
  // includes this reconnection.
  if (frame && lostAt_) {
    ++reconnections_;
    const StreamResumed resumed{lostReason_, Since(*lostAt_), reconnections_};
    lostAt_.reset();
    if (*onEvent_) (*onEvent_)(resumed);
  }
  // The first bytes in a file are told at once: until then the recording is only connecting.
  const bool firstBytes = !bytesTold_ && output_.Bytes() > 0;
  bytesTold_ = bytesTold_ || firstBytes;
  // The first report with bytes skips the throttle, so the recording stops showing as only
  // connecting.
  ReportProgress(firstBytes);
  return true;
}

RecordingProgress Recorder::Progress() const {
  return {output_.Bytes(), std::chrono::milliseconds(writtenTime_), reconnections_};
}

void Recorder::ReportProgress(bool now) {
  if (!*onProgress_) return;
  const Clock::time_point at = Clock::now();
  // Unless forced, reports are at most one per kProgressEvery (250 ms).
  if (!now && at - reported_ < kProgressEvery) return;
  reported_ = at;
  (*onProgress_)(Progress());
}

RecordingResult Recorder::Run(const StopSource& stop, const EventSink& onEvent,
                              const ProgressSink& onProgress) {
  stop_ = &stop;
  onEvent_ = &onEvent;
  onProgress_ = &onProgress;
  // An output that is already broken ends the recording before any connection is tried.
  if (!output_.Good()) return Finish(RecordingEnd::WriteFailed, output_.Error());
  // Events the output raises go to the same sink as the recorder's own.
  output_.SetEvents([this](const RecordingEvent& event) {
    if (*onEvent_) (*onEvent_)(event);
  });
  // The lookups and the stream's transfers of this thread answer to the stop.
  const StopScope scope(stop);
  for (int connection = 1;; ++connection) {
    if (onEvent) onEvent(StreamConnecting{source_.address, source_.quality, connection});
    const Clock::time_point started = Clock::now();
    stream_.BeginConnection();
    frameless_ = false;
    // The frameless limit is measured from the connection's start until its first frame.
    lastFrameAt_ = started;
    firstFrameAt_.reset();
    StreamRequest request;
    request.url = source_.address;
    request.write = [this](std::string_view piece) {
      // Feed fails when OnTag refused a tag or the stream is unreadable; a reached duration makes
      // that a clean stop.
      if (!stream_.Feed(piece)) return durationReached_ ? StreamWrite::Stop : StreamWrite::Fail;
      // With the 30 000 ms limit, a piece arriving 31 s after the last frame fails the transfer.
      if (Clock::now() - lastFrameAt_ <= options_.framelessLimit) return StreamWrite::Continue;
      frameless_ = true;
      return StreamWrite::Fail;
    };
    const StreamResult result = source_.fetch(request);
    // The callbacks' flags say what really ended the transfer, so they are checked before the
    // stop.
    if (writeFailed_) return Finish(RecordingEnd::WriteFailed, output_.Error());
    if (durationReached_) return Finish(RecordingEnd::DurationReached, {});
    if (StopRequested()) return Finish(RecordingEnd::Stopped, {});

    // The reason's priority is frameless, then an FLV problem, then a fetch failure; only the last
    // is kept for the result.
    std::string reason = "the stream ended";
    lastFailure_.reset();
    if (frameless_) {
      reason = "the stream brings no audio or video";
    } else if (stream_.Problem() != FlvProblem::None) {
      reason = stream_.ProblemText();
    } else if (result.failure) {
      reason = result.failure->reason;
      lastFailure_ = result.failure;
    }
    if (!options_.retry) {
      if (stream_.Problem() != FlvProblem::None) return Finish(RecordingEnd::Unreadable, reason);
      if (result.failure || frameless_) return Finish(RecordingEnd::StreamFailed, reason);
      return Finish(RecordingEnd::StreamEnded, {});
    }

    // A working connection that broke is tried again at once, and begins a new run of attempts;
    // an attempt that gave nothing, or a connection that broke soon after it began, is one more
    // failed attempt of the run, and waits first.
    const bool healthy =
        firstFrameAt_ && (Since(*firstFrameAt_) >= kHealthyConnection ||
                          writtenTime_ - firstFrameTime_ >= kHealthyConnection.count() * 1000);
    // A first frame 12 s ago, or 10 000 ms of file time written since it, counts as healthy and
    // starts a new run of attempts.
    if (healthy) retry_.Recovered();
    // StreamLost is raised once per loss: attempts that bring nothing keep the first loss's time
    // and reason.
    if (stream_.ConnectionGaveFrames() || !lostAt_) {
      lostAt_ = Clock::now();
      lostReason_ = reason;
      if (onEvent) onEvent(StreamLost{reason});
    }
    retry_.Lost(Clock::now());
    if (std::optional<Ending> ending = FindStreamAgain(std::move(reason), !healthy)) {
      return Finish(ending->end, std::move(ending->reason));
    }
  }
}

std::optional<Recorder::Ending> Recorder::FindStreamAgain(std::string reason, bool waitFirst) {
  for (;; waitFirst = true) {
    if (waitFirst) {
      // GiveUp is checked before each wait, so the reason returned is the latest failure's.
      if (retry_.GiveUp(Clock::now())) return Ending{RecordingEnd::GaveUp, reason};
      const std::chrono::milliseconds wait = retry_.NextWait(Clock::now());
      if (*onEvent_) (*onEvent_)(RetryWaiting{reason, wait});
      // SleepFor returning false means a stop came during the wait.
      if (!stop_->SleepFor(wait)) return Ending{RecordingEnd::Stopped, {}};
    }
    const RoomResult room = source_.lookUp();
    if (StopRequested()) return Ending{RecordingEnd::Stopped, {}};
    lastFailure_.reset();
    if (room.failure) {
      reason = "the room page: " + room.failure->reason;
      lastFailure_ = room.failure;
      continue;
    }
    // Any outcome other than Streams ends the recording.
    if (room.outcome != BroadcastOutcome::Streams) {
      return Ending{RecordingEnd::RoomOffline, "the room went offline"};
    }
    if (room.rows.empty()) {
      reason = RoomUnreadable(room).value_or("the room lists no streams");
      continue;
    }
    // The quality that was recorded, else the first.
    const StreamRow row =
        *ChooseQuality(room.rows, GbkToUtf8(source_.quality), MissingQuality::TakeFirst).row;
    // The quality is taken from the chosen row, so it changes when the first row was taken
    // instead.
    source_.address = row.address;
    source_.quality = row.quality;
    return std::nullopt;
  }
}

RecordingResult Recorder::Finish(RecordingEnd end, std::string reason) {
  RecordingResult result;
  result.end = end;
  result.reason = std::move(reason);
  // Only these ends carry the download failure; a room failure sets lastFailure_ too.
  if (end == RecordingEnd::GaveUp || end == RecordingEnd::StreamFailed) {
    result.failure = lastFailure_;
  }
  result.address = source_.address;
  // An output with no tags is discarded instead of finished; one that fails while finishing turns
  // the end into WriteFailed, with the output's error as reason.
  if (output_.HasTags()) {
    result.kept = output_.Finish();
    if (!output_.Good() && end != RecordingEnd::WriteFailed) {
      result.end = RecordingEnd::WriteFailed;
    }
  } else {
    output_.Discard();
  }
  if (result.end == RecordingEnd::WriteFailed) result.reason = output_.Error();
  result.files = output_.FinishedFiles();
  result.progress = Progress();
  // Forced, so the final figures are reported whatever the throttle.
  ReportProgress(true);
  return result;
}

}  // namespace quillane
