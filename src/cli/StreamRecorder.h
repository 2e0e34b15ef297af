#pragma once

// Writes an FLV stream into a file as it arrives: whole units only, so that the file plays
// wherever the stream ends or is cut, and up to a duration of the stream's own time (its tag
// timestamps, counted from the first audio or video tag), not the wall clock.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/FlvSplitter.h"
#include "http/StreamFetch.h"

namespace quillane {

class StreamRecorder {
 public:
  StreamRecorder(std::FILE* file, std::optional<std::chrono::milliseconds> duration);
  StreamRecorder(const StreamRecorder&) = delete;
  StreamRecorder& operator=(const StreamRecorder&) = delete;

  // The stream's next piece: Stop once the duration is reached (the tag past it is not
  // written), Fail when the stream is not FLV or the file refused a write.
  StreamWrite Write(std::string_view piece);

  std::uint64_t BytesWritten() const { return bytesWritten_; }
  std::uint64_t TagsWritten() const { return tagsWritten_; }
  std::chrono::milliseconds StreamTime() const { return std::chrono::milliseconds(streamTime_); }
  bool NotFlv() const { return splitter_.NotFlv(); }
  bool WriteFailed() const { return writeFailed_; }

 private:
  bool Put(std::string_view bytes);
  bool OnTag(const FlvTag& tag);

  std::FILE* file_;
  std::optional<std::chrono::milliseconds> duration_;
  FlvSplitter splitter_;
  std::optional<std::uint32_t> origin_;  // the first audio or video tag's timestamp
  std::uint64_t bytesWritten_ = 0;
  std::uint64_t tagsWritten_ = 0;
  std::uint32_t streamTime_ = 0;
  bool writeFailed_ = false;
  bool durationReached_ = false;
};

}  // namespace quillane
