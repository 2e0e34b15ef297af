/*
 * Drives a Recorder on a worker thread and carries its events, progress and end back to the
 * owner's thread as queued calls on the runner itself. Start fills the source's lookUp and fetch
 * from the connection settings, bumps the generation and launches the thread. Each queued call
 * checks the generation and running_, so reports of an earlier or stopped run are dropped. Ended
 * joins the finished thread before handing on the result; Stop sets the stop source, joins, and
 * clears the reports so nothing more is told.
 */
#include "gui/RecordingRunner.h"

#include <QMetaObject>

#include "room/RoomStreamResolver.h"

namespace quillane {

RecordingRunner::~RecordingRunner() {
  Stop();
}

bool RecordingRunner::Start(ConnectionSettings settings, Text room, RecordingSource source,
                            std::unique_ptr<RecordingOutput> output, Reports reports) {
  if (running_) return false;
  // A run that ended by itself may still be joinable; a std::thread must be joined before it is
  // assigned again.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  stop_ = std::make_unique<StopSource>();
  result_.reset();
  reports_ = std::move(reports);
  output_ = std::move(output);
  source.lookUp = [settings, room] { return ResolveRoom(settings, room); };
  source.fetch = [settings](const StreamRequest& request) {
    return StreamFetch(request, settings);
  };
  const unsigned generation = ++generation_;
  // Reports go to the window's thread; they are dropped if the runner is gone by then.
  auto post = [this, generation](auto report) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, report = std::move(report)] {
          if (generation == generation_ && running_) report(this);
        },
        Qt::QueuedConnection);
  };
  thread_ = std::thread([this, post, generation, source = std::move(source)]() mutable {
    Recorder recorder(std::move(source), RecordingOptions{}, *output_);
    result_ = recorder.Run(
        *stop_,
        [post](const RecordingEvent& event) {
          post([event](RecordingRunner* runner) {
            if (runner->reports_.event) runner->reports_.event(event);
          });
        },
        [post](const RecordingProgress& progress) {
          post([progress](RecordingRunner* runner) {
            if (runner->reports_.progress) runner->reports_.progress(progress);
          });
        });
    QMetaObject::invokeMethod(
        this, [this, generation] { Ended(generation); }, Qt::QueuedConnection);
  });
  return true;
}

void RecordingRunner::Ended(unsigned generation) {
  // Stop or a newer Start has already taken over this run, and its thread was joined there.
  if (!running_ || generation != generation_) return;  // stopped meanwhile
  if (thread_.joinable()) thread_.join();
  running_ = false;
  Reports reports = std::move(reports_);
  reports_ = {};
  if (reports.ended && result_) reports.ended(*result_);
}

std::optional<RecordingResult> RecordingRunner::Stop() {
  if (!thread_.joinable()) return std::nullopt;
  stop_->Stop();
  thread_.join();
  running_ = false;
  reports_ = {};
  return result_;
}

}  // namespace quillane
