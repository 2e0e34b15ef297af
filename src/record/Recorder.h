#pragma once

// A recording that outlives its connection. It writes the stream of one address into the
// output as one continuous FLV stream; when the stream's transfer ends for any reason but a stop
// or the duration, it looks the room up again (a fresh page gives a fresh address, where the old
// one has expired), takes the same quality by name (the first row when that name is gone) and
// goes on. It ends when the room reads offline or replaying, when failed attempts in a row have
// lasted the retry time, when the file cannot be written, or at a stop. It touches no window and
// no terminal: what happens goes to the callbacks as values.

#include <chrono>
#include <functional>
#include <optional>

#include "http/StopSource.h"
#include "http/StreamFetch.h"
#include "record/RecordingEvents.h"
#include "record/RecordingOutput.h"
#include "record/RetryPolicy.h"
#include "room/RoomResult.h"

namespace quillane {

// How the recorder reaches the room and its stream.
struct RecordingSource {
  Text address;  // the stream address to begin with
  Text quality;  // its quality's name
  // Looks the room up again.
  std::function<RoomResult()> lookUp;
  // Runs one stream request to its end.
  std::function<StreamResult(const StreamRequest&)> fetch;
};

struct RecordingOptions {
  // Of the file's own time; nullopt: no limit.
  std::optional<std::chrono::milliseconds> duration;
  bool retry = true;  // false: the first connection's end ends the recording
  std::chrono::milliseconds retryFor = RetryPolicy::kDefaultRetryFor;
  RetryPolicy::Random random;  // the jitter's numbers; nullptr: the system's
  // A connection whose bytes bring no audio or video frame for this long is a broken one (a
  // stream of script data alone would otherwise be recorded, and waited on, for ever).
  std::chrono::milliseconds framelessLimit{30'000};
};

class Recorder {
 public:
  using EventSink = std::function<void(const RecordingEvent&)>;
  using ProgressSink = std::function<void(const RecordingProgress&)>;

  // A connection that brought frames for this long (of wall time, or of the stream's own time)
  // was a working one: when it breaks, the first attempt to get the stream back goes at once,
  // and the waits and the retry time start again. One that breaks sooner is one more failed
  // attempt of the run before it, and is waited for like one.
  static constexpr std::chrono::seconds kHealthyConnection{10};
  static constexpr std::chrono::milliseconds kProgressEvery{250};

  Recorder(RecordingSource source, RecordingOptions options, RecordingOutput& output);

  // Records until the end on the calling thread; `stop` (stopped from any thread) ends it as
  // Stopped at once, whatever it waits for. The output is finished (or discarded when nothing
  // was recorded) before it returns.
  RecordingResult Run(const StopSource& stop, const EventSink& onEvent,
                      const ProgressSink& onProgress);

 private:
  // Why a recording ends instead of going on.
  struct Ending {
    RecordingEnd end = RecordingEnd::Stopped;
    std::string reason;
  };
  // Looks the room up (waiting first, and between failed attempts) until it gives a stream
  // address again; how the recording ends instead, when it must. `reason`: why it was lost.
  std::optional<Ending> FindStreamAgain(std::string reason, bool waitFirst);
  bool OnTag(const JoinedTag& tag);
  bool StopRequested() const { return stop_->Stopped(); }
  RecordingProgress Progress() const;
  void ReportProgress(bool now);
  RecordingResult Finish(RecordingEnd end, std::string reason);

  RecordingSource source_;
  RecordingOptions options_;
  RecordingOutput& output_;
  ContinuousFlv stream_;
  RetryPolicy retry_;
  const StopSource* stop_ = nullptr;
  const EventSink* onEvent_ = nullptr;
  const ProgressSink* onProgress_ = nullptr;

  bool durationReached_ = false;
  bool writeFailed_ = false;
  bool frameless_ = false;  // the connection was given up for bringing no frames
  bool bytesTold_ = false;  // progress with bytes in the file has been reported
  RetryPolicy::Clock::time_point lastFrameAt_{};
  // The connection's first frame: when it came, and its file time.
  std::optional<RetryPolicy::Clock::time_point> firstFrameAt_;
  std::int64_t firstFrameTime_ = 0;
  int reconnections_ = 0;
  std::int64_t writtenTime_ = 0;  // the file time of the last frame written
  // Set while the stream is lost: when, and why.
  std::optional<RetryPolicy::Clock::time_point> lostAt_;
  std::string lostReason_;
  std::optional<FetchFailure> lastFailure_;
  RetryPolicy::Clock::time_point reported_{};
};

}  // namespace quillane
