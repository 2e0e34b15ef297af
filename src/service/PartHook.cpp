/*
 * Runs the user's command on each finished part, on one worker thread. PartDone queues the part;
 * RunQueued pops parts in order and runs the program to its end before taking the next, then
 * reports how it ended. The destructor lets the worker empty the queue before joining it.
 */
#include "service/PartHook.h"

#include "platform/ProgramSearch.h"
#include "platform/Utf8Path.h"
#include "text/CommandWords.h"

namespace quillane {

std::optional<std::vector<std::string>> PartHook::Words(const std::string& command) {
  std::optional<std::vector<std::string>> words = SplitCommandWords(command);
  // An empty word list is refused like an unsplittable command, because RunFor reads
  // words_.front().
  if (!words || words->empty()) return std::nullopt;
  return words;
}

PartHook::PartHook(std::vector<std::string> words, std::string pathVariable, Report report)
    : words_(std::move(words)),
      pathVariable_(std::move(pathVariable)),
      report_(std::move(report)),
      thread_([this] { RunQueued(); }) {}

PartHook::~PartHook() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void PartHook::PartDone(JobId job, const std::string& room, const std::filesystem::path& file) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back({job, room, file});
  }
  wake_.notify_one();
}

void PartHook::RunQueued() {
  for (;;) {
    Part part;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
      // This is reached only when ending_ is set and nothing is queued. Queued parts still run
      // during destruction.
      if (queue_.empty()) return;  // ending, and nothing left
      part = std::move(queue_.front());
      queue_.pop_front();
    }
    HookRan ran = RunFor(part.file);
    if (report_) report_(part.job, part.room, std::move(ran));
  }
}

HookRan PartHook::RunFor(const std::filesystem::path& file) const {
  HookRan ran;
  ran.file = file;
  ran.program = words_.front();
  // The arguments keep the first word as given, followed by the user's own arguments.
  std::vector<std::string> arguments = words_;
  // The part's path goes last, as UTF-8.
  arguments.push_back(platform::PathToUtf8(file));
  // The first word is looked for on pathVariable_; when it is not found, it is run as given.
  const std::string program =
      platform::FindOnPath(words_.front(), pathVariable_).value_or(words_.front());
  ran.end = platform::RunAndWait(program, arguments, platform::ProgramErrors::Keep);
  return ran;
}

}  // namespace quillane
