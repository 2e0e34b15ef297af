#pragma once

// Where a recording's continuous stream goes: one file, or a file per segment when a length or
// size is set. Every file stands alone: the FLV header, the file's own metadata (the stream's
// latest onMetaData, with the file's duration, size and key frames filled in place when it is
// closed), the current decoder configurations, then the tags from a key frame at time 0 on. A
// segment ends at the first video key frame at or after its limit, and at the next key frame
// after a decoder configuration changes; while the stream has no video (none for kVideoGone) at
// the next tag past the limit, and when video comes back to a part that began without it, at its
// first key frame. A reconnection does not end one. Each file is written as NAME.part and
// renamed when it is closed; the parts of one run share one name, apart from any earlier run's.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/Amf0.h"
#include "record/ContinuousFlv.h"
#include "record/FileMetadata.h"
#include "record/FileNameTemplate.h"
#include "record/RecordingEvents.h"
#include "record/RecordingFile.h"

namespace quillane {

struct OutputPlan {
  // The files' names, UTF-8, with the fields of FileNameTemplate; a plain name has none.
  std::string nameTemplate;
  std::string room;     // the template's {room}
  std::string quality;  // the template's {quality}
  // A name that exists is replaced; otherwise the next free "NAME (2).EXT" is taken.
  bool replace = false;
  std::optional<std::chrono::milliseconds> segmentTime;
  std::optional<std::uint64_t> segmentSize;  // bytes
};

class RecordingOutput {
 public:
  // No video for this long (of the stream's time) and the stream is taken as audio alone.
  static constexpr std::int64_t kVideoGone = 3'000;

  // Opens the first file, named for now; check Good().
  explicit RecordingOutput(OutputPlan plan);
  ~RecordingOutput();
  RecordingOutput(const RecordingOutput&) = delete;
  RecordingOutput& operator=(const RecordingOutput&) = delete;

  // Hears what the files tell besides failing (one written again after it vanished, one kept
  // under its .part name) and each file finished under its name.
  using EventSink = std::function<void(const RecordingEvent&)>;
  void SetEvents(EventSink events) { events_ = std::move(events); }

  bool Good() const { return error_.empty() && (!file_ || file_->Good()); }
  // Why a file could not be opened, written or renamed, naming it.
  std::string Error() const;

  // The stream's file header (its flags are kept).
  bool WriteHeader(std::string_view header);
  bool WriteTag(const JoinedTag& tag);

  // Bytes in every file so far.
  std::uint64_t Bytes() const;
  // Whether a frame has been written (headers alone are no recording).
  bool HasTags() const { return framesWritten_ > 0; }
  // The file being written (once all are closed, the last one), and the files finished, in
  // order.
  std::filesystem::path CurrentFile() const;
  const std::vector<std::filesystem::path>& FinishedFiles() const { return finished_; }

  // Closes the file being written: finished under its name when it holds frames, removed when
  // it does not. True when the recording is in a file (this one or one before it); Good() and
  // Error() tell whether everything was written.
  bool Finish();
  // Removes the file being written.
  void Discard();

 private:
  bool OpenNext();
  bool MakeFile(NameFields& fields);
  bool StartContent(std::int64_t time);
  bool CloseCurrent();
  bool Cut(std::int64_t time);
  bool LimitReached(std::int64_t time) const;
  bool Put(std::uint8_t type, std::int64_t time, std::string_view data);
  bool WriteConfiguration(const JoinedTag& tag);
  bool WriteFrame(const JoinedTag& tag);

  OutputPlan plan_;
  EventSink events_;
  std::unique_ptr<RecordingFile> file_;
  std::vector<std::filesystem::path> finished_;
  std::uint64_t finishedBytes_ = 0;
  std::string error_;
  int part_ = 0;
  int copy_ = 1;  // the run's " (n)", the same for all its parts

  // What every file repeats at its start.
  char headerFlags_ = 0x05;
  std::vector<amf0::Property> streamFields_;
  std::string audioConfig_;
  std::string videoConfig_;
  std::size_t keyFrameRoom_ = 0;
  bool videoSeen_ = false;
  std::int64_t videoSeenAt_ = 0;  // the stream time of the latest video tag

  // The file being written.
  std::optional<FileMetadata> metadata_;
  bool contentStarted_ = false;
  std::int64_t base_ = 0;  // the file time that is this file's 0
  std::int64_t lastMediaTime_ = 0;
  std::int64_t lastVideoStep_ = 0;
  std::int64_t lastVideoTime_ = -1;
  KeyFrameSampler keyFrames_{0};
  std::uint64_t framesInFile_ = 0;
  bool partHasVideo_ = false;
  bool cutPending_ = false;
  std::uint64_t framesWritten_ = 0;
};

}  // namespace quillane
