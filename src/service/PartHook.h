#pragma once

// The user's program run on every finished part: "PROGRAM ARGS" split as a shell splits it but
// never run through one, the part's path added as the last argument. The program runs on a
// thread of its own, one at a time in the order the parts finished, so that a slow upload never
// holds a recording up; how it ended (its exit status and what it wrote on stderr) is reported.
// A hook that is ending runs what is queued first.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "service/JobEvents.h"

namespace quillane {

class PartHook {
 public:
  using Report = std::function<void(JobId, const std::string& room, HookRan)>;

  // The command's words, or nullopt when it is none (an open quote, nothing but blanks).
  static std::optional<std::vector<std::string>> Words(const std::string& command);

  // `words`: the program (a name looked up on `pathVariable`, or a path) and its arguments.
  PartHook(std::vector<std::string> words, std::string pathVariable, Report report);
  ~PartHook();
  PartHook(const PartHook&) = delete;
  PartHook& operator=(const PartHook&) = delete;

  void PartDone(JobId job, const std::string& room, const std::filesystem::path& file);

 private:
  struct Part {
    JobId job = 0;
    std::string room;
    std::filesystem::path file;
  };

  void RunQueued();
  HookRan RunFor(const std::filesystem::path& file) const;

  const std::vector<std::string> words_;
  const std::string pathVariable_;
  const Report report_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Part> queue_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace quillane
