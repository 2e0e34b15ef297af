#include "record/RecordingOutput.h"

#include <algorithm>
#include <ctime>
#include <system_error>

#include "platform/LocalTime.h"
#include "platform/Utf8Path.h"
#include "record/FlvFormat.h"

namespace quillane {
namespace {

constexpr std::uint8_t kAudio = static_cast<std::uint8_t>(flv::TagType::Audio);
constexpr std::uint8_t kVideo = static_cast<std::uint8_t>(flv::TagType::Video);
constexpr std::uint8_t kScript = static_cast<std::uint8_t>(flv::TagType::Script);

// Where the metadata tag's data begins: after the file header, its PreviousTagSize and the tag
// header.
constexpr std::uint64_t kMetadataAt = flv::kFileHeaderSize + 4 + flv::kTagHeaderSize;

// Room for key frames in a file's metadata (18 bytes each): one every half second of a segment
// of known length; for a segment of known size, one per 16 KiB; otherwise 1000 (half an hour at
// one every two seconds). Beyond its room a file's key frames are thinned out evenly.
std::size_t KeyFrameRoom(const OutputPlan& plan) {
  if (plan.segmentTime) {
    const auto seconds = static_cast<std::size_t>(plan.segmentTime->count() / 1000);
    return std::clamp<std::size_t>(seconds * 2 + 16, 64, 20000);
  }
  if (plan.segmentSize) {
    return std::clamp<std::size_t>(static_cast<std::size_t>(*plan.segmentSize / 16384), 64, 4000);
  }
  return 1000;
}

// FLV holds a tag's time in 32 bits, which players read as signed: a file's time stays below
// 2^31 ms (24.8 days). An hour before that a new file begins at the next key frame; at the limit
// itself, at the next frame whatever it is.
constexpr std::int64_t kFileTimeLimit = (std::int64_t{1} << 31) - 1;
constexpr std::int64_t kFileTimeCutFrom = kFileTimeLimit - 3'600'000;

}  // namespace

RecordingOutput::RecordingOutput(OutputPlan plan)
    : plan_(std::move(plan)), keyFrameRoom_(KeyFrameRoom(plan_)) {
  OpenNext();
}

RecordingOutput::~RecordingOutput() = default;

std::string RecordingOutput::Error() const {
  if (!error_.empty()) return error_;
  return file_ ? file_->Error() : std::string();
}

std::filesystem::path RecordingOutput::CurrentFile() const {
  if (file_) return file_->Target();
  return finished_.empty() ? std::filesystem::path() : finished_.back();
}

std::uint64_t RecordingOutput::Bytes() const {
  return finishedBytes_ + (file_ ? file_->Size() : 0);
}

bool RecordingOutput::OpenNext() {
  ++part_;
  NameFields fields{plan_.room, plan_.quality, platform::LocalTime(std::time(nullptr)), part_,
                    copy_};
  if (!MakeFile(fields)) {
    if (!file_) error_ = "cannot write a file: every free name is taken";
    return false;
  }
  copy_ = fields.copy;
  contentStarted_ = false;
  keyFrames_ = KeyFrameSampler(keyFrameRoom_);
  framesInFile_ = 0;
  partHasVideo_ = false;
  cutPending_ = false;
  lastMediaTime_ = 0;
  lastVideoTime_ = -1;
  return file_->Good();
}

// Makes the part's .part. Another recording (a room of the same watch, another console) may find
// the same name free at the same moment: only one can make its .part, and the other takes the
// next free name. The first part finds the run's " (n)", apart from files an earlier run left;
// a later part takes another only when its own name was taken meanwhile.
bool RecordingOutput::MakeFile(NameFields& fields) {
  // A file after the first is numbered even without segments (its time ran out), so that it can
  // never replace the first.
  const bool segmented = plan_.segmentTime || plan_.segmentSize || fields.part > 1;
  const auto pathOf = [&] {
    return platform::PathFromUtf8(ExpandNameTemplate(plan_.nameTemplate, fields, segmented));
  };
  std::filesystem::path path = pathOf();
  if (path.has_parent_path()) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
  }
  const RecordingFile::NoticeSink notices = [this](const FileNotice& notice) {
    if (events_) events_(notice);
  };
  if (plan_.replace) {
    file_ = std::make_unique<RecordingFile>(path, RecordingFile::FinalName::Replace, notices);
    return true;
  }
  constexpr int kTries = 100;
  for (int tries = 0; tries < kTries; ++tries) {
    file_ = std::make_unique<RecordingFile>(path, RecordingFile::FinalName::Free, notices);
    std::error_code ignored;
    const bool taken =
        file_->NameTaken() || (file_->Good() && std::filesystem::exists(path, ignored));
    if (!taken) return true;
    if (file_->Good()) file_->Discard();
    if (fields.part == 1) {
      ++fields.copy;
      path = pathOf();
    } else {
      path = FreeName(path);
    }
  }
  file_.reset();
  return false;
}

bool RecordingOutput::WriteHeader(std::string_view header) {
  if (header.size() > 4) headerFlags_ = header[4];
  return Good();
}

// The file's beginning, at its first frame: the header, the metadata with its room, the current
// configurations.
bool RecordingOutput::StartContent(std::int64_t time) {
  contentStarted_ = true;
  base_ = time;
  metadata_.emplace(streamFields_, keyFrameRoom_);
  std::string header = flv::FileHeader();
  header[4] = headerFlags_;
  if (!file_->Append(header) || !file_->AppendTag(kScript, 0, metadata_->Opening())) return false;
  // The configurations stand at 0, ahead of every frame.
  if (!audioConfig_.empty() && !file_->AppendTag(kAudio, 0, audioConfig_)) return false;
  if (!videoConfig_.empty() && !file_->AppendTag(kVideo, 0, videoConfig_)) return false;
  return true;
}

bool RecordingOutput::Put(std::uint8_t type, std::int64_t time, std::string_view data) {
  return file_->AppendTag(type, std::clamp<std::int64_t>(time - base_, 0, kFileTimeLimit), data);
}

bool RecordingOutput::LimitReached(std::int64_t time) const {
  return time - base_ >= kFileTimeCutFrom ||
         (plan_.segmentTime && time - base_ >= plan_.segmentTime->count()) ||
         (plan_.segmentSize && file_->Size() >= *plan_.segmentSize);
}

bool RecordingOutput::Cut(std::int64_t time) {
  if (!CloseCurrent() || !OpenNext()) return false;
  return StartContent(time);
}

bool RecordingOutput::WriteTag(const JoinedTag& tag) {
  if (!Good()) return false;
  if (tag.metadata) {
    // What the stream says of itself goes into the next file's own metadata.
    if (auto fields = amf0::ReadMetaData(tag.data)) streamFields_ = std::move(*fields);
    return true;
  }
  if (tag.type == kScript) return true;  // other script data is not written mid-file
  if (tag.sequenceHeader) return WriteConfiguration(tag);
  // An end of sequence closes what came before it: it never begins a part.
  if (tag.endOfSequence) return framesInFile_ == 0 || Put(tag.type, tag.time, tag.data);
  return WriteFrame(tag);
}

// A configuration before the file's first frame is written at its start. A new one after frames
// (the resolution or the codec changed) begins a segment at the next key frame, which then opens
// with it; a single file carries it in its place, and a player reconfigures there. A new audio
// configuration is carried in place until that key frame.
bool RecordingOutput::WriteConfiguration(const JoinedTag& tag) {
  (tag.type == kAudio ? audioConfig_ : videoConfig_).assign(tag.data);
  if (!contentStarted_) return true;
  const bool segmented = plan_.segmentTime || plan_.segmentSize;
  if (segmented && framesInFile_ > 0) {
    cutPending_ = true;
    if (tag.type == kVideo) return true;
  }
  return Put(tag.type, tag.time, tag.data);
}

bool RecordingOutput::WriteFrame(const JoinedTag& tag) {
  const bool video = tag.type == kVideo;
  const bool videoGone = !videoSeen_ || tag.time - videoSeenAt_ > kVideoGone;
  if (video) {
    videoSeen_ = true;
    videoSeenAt_ = tag.time;
  }
  if (!contentStarted_) {
    // A part opens on a key frame.
    if (video && !tag.keyFrame) return true;
    if (!StartContent(tag.time)) return false;
  } else if (framesInFile_ > 0) {
    if (LimitReached(tag.time)) cutPending_ = true;
    const bool cutHere = video ? tag.keyFrame : videoGone;
    // Video back in a part that began without it: a part of its own, from its key frame.
    const bool videoReturns = video && tag.keyFrame && !partHasVideo_;
    const bool outOfTime = tag.time - base_ >= kFileTimeLimit;
    if ((cutPending_ && cutHere) || videoReturns || outOfTime) {
      if (!Cut(tag.time)) return false;
    } else if (video && !partHasVideo_) {
      return true;  // no picture can be made of it without its key frame
    }
  }
  // The file's time starts at its first frame: a key frame, where a segment begins.
  if (framesInFile_ == 0) base_ = tag.time;
  const std::uint64_t position = file_->Size();
  if (!Put(tag.type, tag.time, tag.data)) return false;
  const std::int64_t time = std::max<std::int64_t>(0, tag.time - base_);
  if (video) {
    partHasVideo_ = true;
    if (tag.keyFrame) keyFrames_.Add({static_cast<double>(time) / 1000.0, position});
    if (lastVideoTime_ >= 0 && time > lastVideoTime_) lastVideoStep_ = time - lastVideoTime_;
    lastVideoTime_ = time;
  }
  lastMediaTime_ = std::max(lastMediaTime_, time);
  ++framesInFile_;
  ++framesWritten_;
  return true;
}

// Fills in the metadata and finishes the file under its name; a file without frames is removed.
// Either way the file is done with: a failure is told once, by the first reason.
bool RecordingOutput::CloseCurrent() {
  if (!file_) return error_.empty();
  if (framesInFile_ == 0) {
    Discard();
    return error_.empty();
  }
  // The length runs to the end of the last frame: one video frame past its time.
  const std::int64_t lastFrame = lastVideoStep_ > 0 ? lastVideoStep_ : 0;
  const double duration = static_cast<double>(lastMediaTime_ + lastFrame) / 1000.0;
  if (file_->Good()) {
    file_->Overwrite(kMetadataAt, metadata_->Closing(duration, file_->Size(), keyFrames_.Held()));
  }
  // Finishing writes out the last buffered second and syncs it: a failure there is a failed
  // write too.
  if (file_->Finish()) {
    finished_.push_back(file_->Target());
    finishedBytes_ += file_->Size();
    const auto length = std::chrono::milliseconds(lastMediaTime_ + lastFrame);
    if (events_) events_(PartFinished{file_->Target(), length, file_->Size()});
  }
  if (error_.empty()) error_ = file_->Error();
  file_.reset();
  return error_.empty();
}

bool RecordingOutput::Finish() {
  CloseCurrent();
  return !finished_.empty();
}

void RecordingOutput::Discard() {
  if (file_) {
    if (error_.empty()) error_ = file_->Error();
    file_->Discard();
  }
  file_.reset();
}

}  // namespace quillane
