/*
 * One worker thread drains a queue of finished parts. PartDone enqueues and signals; RunQueued
 * converts each in order, reports its beginning and end, then hands the resulting path to then_.
 * WaitUntilIdle blocks until the queue is empty and no conversion is under way.
 */
#include "service/PartConverter.h"

#include "record/Mp4Conversion.h"

namespace quillane {

PartConverter::PartConverter(Report report, Then then)
    : report_(std::move(report)), then_(std::move(then)), thread_([this] { RunQueued(); }) {}

PartConverter::~PartConverter() {
  {
    const std::lock_guard lock(mutex_);
    // The flag is set under the lock so the worker's wait sees it. The worker still empties the
    // queue before it returns, so join waits for every queued part.
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void PartConverter::PartDone(JobId job, const std::string& room, const std::filesystem::path& flv,
                             bool keepFlv) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back({job, room, flv, keepFlv});
  }
  wake_.notify_one();
}

void PartConverter::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void PartConverter::RunQueued() {
  for (;;) {
    Part part;
    {
      std::unique_lock lock(mutex_);
      // This is cleared at each pass, after the previous part's then_ has run, so WaitUntilIdle
      // also waits for the hand-off.
      busy_ = false;
      if (queue_.empty()) idle_.notify_all();
      wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
      if (queue_.empty()) return;  // ending, and nothing left
      part = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
    }
    report_(part.job, part.room, ConversionBegan{part.flv});
    Mp4Conversion conversion = ConvertToMp4(part.flv, part.keepFlv);
    // The path passed on is the MP4, or the FLV when the conversion failed.
    const std::filesystem::path now = conversion.failure ? part.flv : conversion.mp4;
    report_(part.job, part.room,
            ConversionEnded{part.flv, conversion.mp4, std::move(conversion.failure),
                            std::move(conversion.flvKept)});
    if (then_) then_(part.job, part.room, now);
  }
}

}  // namespace quillane
