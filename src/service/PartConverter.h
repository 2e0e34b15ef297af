#pragma once

// Finished parts made into MP4 on a thread of their own, one at a time in the order they
// finished, so that the recording goes on into its next part meanwhile. Each part's beginning and
// end of conversion is reported; then the part as it now is (the MP4, or the FLV that stayed)
// goes on to what follows (the user's program). A converter that is ending converts what is
// queued first: nothing finished is left half done.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "service/JobEvents.h"

namespace quillane {

class PartConverter {
 public:
  using Report = std::function<void(JobId, const std::string& room, JobEventValue)>;
  using Then = std::function<void(JobId, const std::string& room, const std::filesystem::path&)>;

  PartConverter(Report report, Then then);
  ~PartConverter();
  PartConverter(const PartConverter&) = delete;
  PartConverter& operator=(const PartConverter&) = delete;

  void PartDone(JobId job, const std::string& room, const std::filesystem::path& flv, bool keepFlv);
  // Returns once every part handed in so far is converted.
  void WaitUntilIdle();

 private:
  struct Part {
    JobId job = 0;
    std::string room;
    std::filesystem::path flv;
    bool keepFlv = false;
  };

  void RunQueued();

  const Report report_;
  const Then then_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Part> queue_;
  bool busy_ = false;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace quillane
