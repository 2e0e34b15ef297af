#pragma once

// What runs recordings and watches for every front end. A job is a recording started by hand
// (a room's row, into files named by a plan) or a watched room; each runs on a thread of its own,
// made by the one factory, and tells what happens as events: to every subscriber, in order, on
// the subscriber's own thread through the executor it gave. A stop is asked for at once and never
// waits for a transfer or a sleep; a job told to stop says only its last word afterwards. No Qt.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http/ConnectionSettings.h"
#include "http/StopSource.h"
#include "service/EventHub.h"
#include "service/JobFactory.h"
#include "service/LookPacer.h"
#include "service/PartConverter.h"
#include "service/PartHook.h"
#include "service/RecordingRun.h"
#include "service/WatchPlan.h"

namespace quillane {

struct ServiceSettings {
  ConnectionSettings connection;
  // The program run on every finished part: its words (PartHook::Words); empty: none.
  std::vector<std::string> onPartDone;
  std::string pathVariable;  // where that program is looked for (PATH's value)
  // The watched rooms' looks at the site, all together, at most this many a second.
  double looksPerSecond = 2.0;
};

// A recording asked for by hand.
struct RecordRequest {
  Text room;  // code page 936, as the lookup gave it
  StreamRow row;
  OutputPlan output;  // its room and quality are filled in from `room` and `row`
  RecordingOptions options;
  PartConversion conversion;
};

// A job started, or why it could not be (its first file does not open).
struct JobStart {
  JobId job = 0;
  std::optional<std::string> failure;
};

class RecordingService {
 public:
  // While it lives, the subscriber hears every event.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

   private:
    friend class RecordingService;
    Subscription(std::weak_ptr<EventHub> hub, int number) : hub_(std::move(hub)), number_(number) {}

    std::weak_ptr<EventHub> hub_;
    int number_ = 0;
  };

  explicit RecordingService(ServiceSettings settings);
  ~RecordingService();  // StopAll()
  RecordingService(const RecordingService&) = delete;
  RecordingService& operator=(const RecordingService&) = delete;

  [[nodiscard]] Subscription Subscribe(Executor executor, EventHub::Handler handler);

  // Starts recording; it ends at the recorder's end or a stop, with RecordingEnded.
  JobStart Record(RecordRequest request);
  // Starts watching the room (its looks take their turns with every other watch's); it says
  // Stopped when it has ended. 0 when the room is watched already.
  JobId Watch(const WatchEntry& entry, const WatchPlan& plan);

  // Asks the job to end (a recording is finished cleanly) and returns at once; its room may be
  // watched again at once meanwhile.
  void Stop(JobId job);
  // Asks the job to end and waits until it has; the recording's result when it was one.
  std::optional<RecordingResult> StopAndWait(JobId job);
  // Asks every job to end at once, and waits for them all.
  void StopAll();
  // Returns once every part finished so far has been made into MP4 where its job asked for it.
  void WaitForConversions();
  // What is done with the job's parts that finish from now on (the window's choice changed while
  // its rooms are watched).
  void SetConversion(JobId job, PartConversion conversion);

  // The connection settings every job uses.
  const ConnectionSettings& Settings() const { return factory_.Settings(); }

 private:
  struct Job {
    std::string room;
    bool watch = false;
    StopSource stop;
    std::optional<RecordingResult> result;  // written by the thread, read after it is joined
    std::atomic<bool> ended{false};
    std::atomic<bool> stopping{false};  // told to stop: another watch of its room may begin
    // What is done with its parts (PackedConversion): shared with its emitter, which reads it as
    // each part finishes (after a stop too, when the job has left jobs_).
    std::shared_ptr<std::atomic<unsigned>> conversion;
    std::thread thread;
  };

  JobId Start(std::string room, bool watch, PartConversion conversion,
              std::function<void(Job&, const EmitEvent&)> body);
  EmitEvent EmitterFor(JobId job, const std::string& room,
                       std::shared_ptr<const std::atomic<unsigned>> conversion);
  void ReapEnded();

  const JobFactory factory_;
  LookPacer pacer_;
  const std::shared_ptr<EventHub> hub_ = std::make_shared<EventHub>();
  std::unique_ptr<PartHook> hook_;
  std::unique_ptr<PartConverter> converter_;  // hands each part on to hook_
  std::mutex mutex_;
  std::map<JobId, std::unique_ptr<Job>> jobs_;
  JobId lastJob_ = 0;
};

}  // namespace quillane
