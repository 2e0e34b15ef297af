/*
 * Keeps jobs in a map keyed by increasing id, each on its own thread running the body given to
 * Start. Each event goes through the job's emitter to the shared hub, and a finished part also to
 * the converter or the hook. A stop first silences the job in the hub, then signals its
 * StopSource. Threads are joined by StopAndWait, StopAll, or by ReapEnded at the next Start.
 */
#include "service/RecordingService.h"

#include "service/RecordingRun.h"
#include "service/WatchedRoom.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

// A job's conversion as one word, which every compiler's atomics hold without a library's help.
unsigned PackedConversion(PartConversion conversion) {
  // For example, mp4 with keepFlv packs to 3 and mp4 alone to 1. keepFlv alone packs to 2, which
  // the emitter treats as no conversion.
  return (conversion.mp4 ? 1u : 0u) | (conversion.keepFlv ? 2u : 0u);
}

PartConversion UnpackedConversion(unsigned packed) {
  return {(packed & 1u) != 0, (packed & 2u) != 0};
}

}  // namespace

RecordingService::Subscription::Subscription(Subscription&& other) noexcept
    : hub_(std::move(other.hub_)), number_(other.number_) {
  // Zeroed so the moved-from subscription's destructor removes nothing.
  other.number_ = 0;
}

RecordingService::Subscription& RecordingService::Subscription::operator=(
    Subscription&& other) noexcept {
  if (this != &other) {
    // This drops its own subscriber before taking the other's; a hub that is already gone needs no
    // removal.
    if (const auto hub = hub_.lock(); hub && number_ != 0) hub->Remove(number_);
    hub_ = std::move(other.hub_);
    number_ = other.number_;
    other.number_ = 0;
  }
  return *this;
}

RecordingService::Subscription::~Subscription() {
  // The weak pointer lets a subscription outlive the service: once the hub is gone there is
  // nothing to remove.
  if (const auto hub = hub_.lock(); hub && number_ != 0) hub->Remove(number_);
}

RecordingService::RecordingService(ServiceSettings settings)
    : factory_(std::move(settings.connection)), pacer_(settings.looksPerSecond) {
  // An empty word list leaves hook_ null, and both the emitter and the converter's hand-off check
  // for that.
  if (!settings.onPartDone.empty()) {
    hook_ =
        std::make_unique<PartHook>(std::move(settings.onPartDone), std::move(settings.pathVariable),
                                   [hub = hub_](JobId job, const std::string& room, HookRan ran) {
                                     hub->Emit({job, room, std::move(ran)});
                                   });
  }
  converter_ = std::make_unique<PartConverter>(
      [hub = hub_](JobId job, const std::string& room, JobEventValue what) {
        hub->Emit({job, room, std::move(what)});
      },
      [this](JobId job, const std::string& room, const std::filesystem::path& file) {
        if (hook_) hook_->PartDone(job, room, file);
      });
}

RecordingService::~RecordingService() {
  StopAll();
  // The converter is reset before the hook because its last parts still reach hook_. Both are
  // reset after StopAll, so no job thread can hand in more.
  converter_.reset();  // converts what is queued for the last parts
  hook_.reset();       // runs what is queued for them
}

RecordingService::Subscription RecordingService::Subscribe(Executor executor,
                                                           EventHub::Handler handler) {
  return Subscription(hub_, hub_->Add(std::move(executor), std::move(handler)));
}

void RecordingService::WaitForConversions() {
  converter_->WaitUntilIdle();
}

// Every event of a job goes to the subscribers; a finished part also to its conversion and the
// user's program.
void RecordingService::SetConversion(JobId job, PartConversion conversion) {
  // A job that has already left jobs_ keeps the choice it had.
  const std::lock_guard lock(mutex_);
  if (const auto found = jobs_.find(job); found != jobs_.end()) {
    // The atomic is shared with the job's emitter, so parts finishing from now on take the new
    // choice without this lock.
    found->second->conversion->store(PackedConversion(conversion));
  }
}

EmitEvent RecordingService::EmitterFor(JobId job, const std::string& room,
                                       std::shared_ptr<const std::atomic<unsigned>> choice) {
  return [this, job, room, choice](JobEventValue what) {
    const auto* told = std::get_if<RecordingEvent>(&what);
    // Only PartFinished is routed onward; every other event goes to the hub alone.
    if (const auto* part = told ? std::get_if<PartFinished>(told) : nullptr) {
      // As the job's choice is when the part finishes.
      if (const PartConversion conversion = UnpackedConversion(choice->load()); conversion.mp4) {
        converter_->PartDone(job, room, part->file, conversion.keepFlv);
      } else if (hook_) {
        hook_->PartDone(job, room, part->file);
      }
    }
    // A stopped job's event still reaches the hub, which drops it unless it is a last word.
    hub_->Emit({job, room, std::move(what)});
  };
}

JobId RecordingService::Start(std::string room, bool watch, PartConversion conversion,
                              std::function<void(Job&, const EmitEvent&)> body) {
  // This runs before taking the lock, because ReapEnded takes mutex_ itself.
  ReapEnded();
  const std::lock_guard lock(mutex_);
  // Ids start at 1, so 0 stays free: Record's failure and Watch's refusal return it.
  const JobId id = ++lastJob_;
  auto job = std::make_unique<Job>();
  job->room = room;
  job->watch = watch;
  job->conversion = std::make_shared<std::atomic<unsigned>>(PackedConversion(conversion));
  // The Job stays at one address inside its unique_ptr while the map changes, and the thread holds
  // this reference until it is joined.
  Job& running = *job;
  running.thread =
      std::thread([&running, emit = EmitterFor(id, room, job->conversion), body = std::move(body)] {
        body(running, emit);
        // This is set only after the body returns, so ReapEnded joins a thread that has nothing
        // left to do.
        running.ended = true;
      });
  jobs_.emplace(id, std::move(job));
  return id;
}

JobStart RecordingService::Record(RecordRequest request) {
  // Held by a shared pointer so the body lambda stays copyable, as std::function requires,
  // although the output is a unique_ptr.
  auto prepared = std::make_shared<PreparedRecording>(
      factory_.Prepare(request.room, request.row, std::move(request.output)));
  // A first file that does not open starts no job: the id is 0 and the output's error is returned.
  if (!prepared->output->Good()) return {0, prepared->output->Error()};
  const JobId id =
      Start(GbkToUtf8(request.room), false, request.conversion,
            [prepared, options = std::move(request.options)](Job& job, const EmitEvent& emit) {
              job.result = RunRecording(*prepared, options, job.stop, emit);
            });
  return {id, std::nullopt};
}

JobId RecordingService::Watch(const WatchEntry& entry, const WatchPlan& plan) {
  {
    const std::lock_guard lock(mutex_);
    for (const auto& [id, job] : jobs_) {
      // A job told to stop no longer counts, so Stop then Watch of the same room at once gives a
      // new id while the old watch finishes.
      if (job->watch && !job->ended && !job->stopping && job->room == entry.room) return 0;
    }
  }
  return Start(entry.room, true, plan.conversion,
               [this, entry, plan](Job& job, const EmitEvent& emit) {
                 WatchedRoom(factory_, pacer_, plan, entry, emit).Run(job.stop);
               });
}

void RecordingService::Stop(JobId job) {
  // The job is silenced before the stop is signalled, so only its last words reach subscribers
  // from here on.
  hub_->Silence(job);
  const std::lock_guard lock(mutex_);
  if (const auto found = jobs_.find(job); found != jobs_.end()) {
    // The job stays in jobs_ until it is reaped after it ends; stopping only lets Watch accept its
    // room again.
    found->second->stopping = true;
    found->second->stop.Stop();
  }
}

std::optional<RecordingResult> RecordingService::StopAndWait(JobId job) {
  hub_->Silence(job);
  std::unique_ptr<Job> stopped;
  {
    const std::lock_guard lock(mutex_);
    const auto found = jobs_.find(job);
    if (found == jobs_.end()) return std::nullopt;
    // The job is taken out of the map first, so no other call joins the same thread. An unknown or
    // already reaped id gives nullopt.
    stopped = std::move(found->second);
    jobs_.erase(found);
  }
  stopped->stop.Stop();
  stopped->thread.join();  // outside the lock: the job may start no other, but others may
  // The result was written by the job's thread before it ended. It is read after join without the
  // lock, and stays empty for a watch.
  return stopped->result;
}

void RecordingService::StopAll() {
  std::map<JobId, std::unique_ptr<Job>> jobs;
  {
    const std::lock_guard lock(mutex_);
    // Swapped out, so the joins below hold no lock and later calls find no jobs.
    jobs.swap(jobs_);
  }
  // Every job is told at once, so that their recordings end together; then each is waited for.
  for (auto& [id, job] : jobs) {
    hub_->Silence(id);
    job->stop.Stop();
  }
  for (auto& [id, job] : jobs)
    job->thread.join();
}

// Jobs that ended of themselves (a recording by hand at its end) are joined as others start.
void RecordingService::ReapEnded() {
  std::vector<std::unique_ptr<Job>> ended;
  {
    const std::lock_guard lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (it->second->ended) {
        ended.push_back(std::move(it->second));
        // Only jobs whose body has returned are taken, so each join waits at most for the thread's
        // exit.
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const std::unique_ptr<Job>& job : ended)
    job->thread.join();
}

}  // namespace quillane
