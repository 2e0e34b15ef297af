/*
 * Feeds incoming pieces to FlvSplitter, which calls Put for raw bytes and OnTag for each whole
 * tag, both writing to the file. OnTag measures stream time from the first audio or video tag and
 * stops before the first tag at or past the duration.
 */
#include "cli/StreamRecorder.h"

namespace quillane {
namespace {

constexpr std::uint8_t kAudioTag = 8;
constexpr std::uint8_t kVideoTag = 9;

}  // namespace

StreamRecorder::StreamRecorder(std::FILE* file, std::optional<std::chrono::milliseconds> duration)
    : file_(file),
      duration_(duration),
      splitter_([this](std::string_view bytes) { return Put(bytes); },
                [this](const FlvTag& tag) { return OnTag(tag); }) {}

StreamWrite StreamRecorder::Write(std::string_view piece) {
  if (splitter_.Feed(piece)) return StreamWrite::Continue;
  // The splitter returns false from either callback's refusal; durationReached_ tells a planned
  // stop from a bad stream or a failed write.
  return durationReached_ ? StreamWrite::Stop : StreamWrite::Fail;
}

bool StreamRecorder::Put(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    writeFailed_ = true;
    return false;
  }
  bytesWritten_ += bytes.size();
  return true;
}

bool StreamRecorder::OnTag(const FlvTag& tag) {
  if (tag.type == kAudioTag || tag.type == kVideoTag) {
    if (!origin_) origin_ = tag.timestamp;
    // A timestamp before the first one (a stream that wraps or jumps back) counts as 0.
    const std::uint32_t time = tag.timestamp >= *origin_ ? tag.timestamp - *origin_ : 0;
    if (duration_ && time >= static_cast<std::uint64_t>(duration_->count())) {
      durationReached_ = true;
      return false;
    }
    // streamTime_ keeps the largest time seen, so tags arriving out of order never move it back.
    if (time > streamTime_) streamTime_ = time;
  }
  if (!Put(tag.bytes)) return false;
  ++tagsWritten_;
  return true;
}

}  // namespace quillane
