#pragma once

// Runs one recording at a time off the window's thread. What it reports (progress, events, its
// end) comes back to the thread that owns the runner, through that thread's event loop. Stop()
// ends the recording cleanly, its file finished and renamed, before it returns.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "http/ConnectionSettings.h"
#include "http/StopSource.h"
#include "record/Recorder.h"

namespace quillane {

class RecordingRunner : public QObject {
 public:
  struct Reports {
    std::function<void(const RecordingProgress&)> progress;
    std::function<void(const RecordingEvent&)> event;
    // The recording has ended of itself (not by Stop()).
    std::function<void(const RecordingResult&)> ended;
  };

  RecordingRunner() = default;
  ~RecordingRunner() override;  // stops a recording that runs
  RecordingRunner(const RecordingRunner&) = delete;
  RecordingRunner& operator=(const RecordingRunner&) = delete;

  // Starts recording `source` into `output`, unless one runs already (false then).
  bool Start(ConnectionSettings settings, Text room, RecordingSource source,
             std::unique_ptr<RecordingOutput> output, Reports reports);
  bool Running() const { return running_; }

  // Asks the recording to end and waits for it; its result, or nullopt when none ran.
  std::optional<RecordingResult> Stop();

 private:
  void Ended(unsigned generation);

  std::thread thread_;
  std::unique_ptr<StopSource> stop_;
  std::unique_ptr<RecordingOutput> output_;
  std::optional<RecordingResult> result_;  // written by the thread, read after it is joined
  Reports reports_;
  bool running_ = false;
  unsigned generation_ = 0;  // which Start a queued report belongs to
};

}  // namespace quillane
