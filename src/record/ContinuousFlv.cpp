#include "record/ContinuousFlv.h"

#include "record/FlvFormat.h"

namespace quillane {
namespace {

constexpr std::uint8_t kAudio = static_cast<std::uint8_t>(flv::TagType::Audio);
constexpr std::uint8_t kVideo = static_cast<std::uint8_t>(flv::TagType::Video);
constexpr std::uint8_t kScript = static_cast<std::uint8_t>(flv::TagType::Script);

// The file header's flags: audio present, video present.
constexpr unsigned kAudioFlag = 0x04;
constexpr unsigned kVideoFlag = 0x01;

// However short its frames, no more audio than this is held at the start.
constexpr std::size_t kMostHeldAudio = 1024;

std::int64_t Span(std::uint32_t from, std::uint32_t to) {
  return static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from);
}

}  // namespace

ContinuousFlv::ContinuousFlv(HeaderSink header, TagSink tag)
    : header_(std::move(header)), tag_(std::move(tag)) {}

void ContinuousFlv::BeginConnection() {
  connectionFrames_ = false;
  connectionMetadata_ = false;
  connectionVideo_ = false;
  connectionNoVideo_ = false;
  awaitingKeyFrame_ = true;
  startedAt_.reset();
  audioFlows_ = false;
  heldAudio_.clear();
  timeline_.BeginConnection();
  reader_.emplace([this](std::string_view header) { return OnHeader(header); },
                  [this](const FlvTag& tag) { return OnTag(tag); });
}

bool ContinuousFlv::Feed(std::string_view piece) {
  if (!reader_) BeginConnection();
  return reader_->Feed(piece);
}

bool ContinuousFlv::OnHeader(std::string_view header) {
  const auto flags = static_cast<unsigned char>(header[4]);
  connectionNoVideo_ = (flags & (kAudioFlag | kVideoFlag)) == kAudioFlag;
  if (headerWritten_) return true;
  headerWritten_ = true;
  return header_(header);
}

bool ContinuousFlv::OnTag(const FlvTag& tag) {
  if (tag.type == kScript) return OnScriptData(tag);
  if (flv::IsSequenceHeader(tag.type, tag.data)) return OnSequenceHeader(tag);
  return tag.type == kVideo ? OnVideo(tag) : OnAudio(tag);
}

bool ContinuousFlv::OnScriptData(const FlvTag& tag) {
  if (connectionMetadata_ || !flv::IsOnMetaData(tag.data)) {
    ++dropped_.otherScriptData;
    return true;
  }
  connectionMetadata_ = true;
  JoinedTag joined;
  joined.type = kScript;
  joined.data = tag.data;
  joined.metadata = true;
  joined.time = timeline_.MediaTime();
  return tag_(joined);
}

bool ContinuousFlv::OnSequenceHeader(const FlvTag& tag) {
  const Track track = tag.type == kAudio ? Track::Audio : Track::Video;
  std::string& handedOn = track == Track::Audio ? audioConfig_ : videoConfig_;
  if (handedOn == tag.data) {
    ++dropped_.repeatedHeaders;
    return true;
  }
  handedOn.assign(tag.data);
  // Audio held from before a new configuration belongs to the old one: it cannot follow this.
  if (track == Track::Audio && !heldAudio_.empty()) {
    dropped_.beforeKeyFrame += heldAudio_.size();
    heldAudio_.clear();
  }
  JoinedTag joined;
  joined.type = tag.type;
  joined.data = tag.data;
  joined.sequenceHeader = true;
  joined.time = timeline_.ConfigurationTime(track);
  return tag_(joined);
}

bool ContinuousFlv::OnVideo(const FlvTag& tag) {
  connectionVideo_ = true;
  const bool end = flv::IsEndOfSequence(tag.type, tag.data);
  const bool key = !end && flv::IsVideoKeyFrame(tag.data);
  if (awaitingKeyFrame_) {
    if (!key) {
      ++dropped_.beforeKeyFrame;
      return true;
    }
    awaitingKeyFrame_ = false;
    if (!audioFlows_) {
      // The connection begins here; the audio held meanwhile goes on from this frame's time.
      startedAt_ = tag.timestamp;
      return PassFrame(kVideo, tag.timestamp, tag.data, true) && ReleaseHeldAudio(tag.timestamp);
    }
  }
  if (end) {
    JoinedTag joined;
    joined.type = kVideo;
    joined.data = tag.data;
    joined.endOfSequence = true;
    joined.time = timeline_.ConfigurationTime(Track::Video);
    return tag_(joined);
  }
  return PassFrame(kVideo, tag.timestamp, tag.data, key);
}

bool ContinuousFlv::OnAudio(const FlvTag& tag) {
  if (audioFlows_) return PassFrame(kAudio, tag.timestamp, tag.data, false);
  if (!startedAt_) {
    if (connectionNoVideo_) {
      audioFlows_ = true;
      return ReleaseHeldAudio(std::nullopt) && PassFrame(kAudio, tag.timestamp, tag.data, false);
    }
    // Held until the connection's first key frame shows where it begins.
    heldAudio_.push_back({tag.timestamp, std::string(tag.data)});
    while (heldAudio_.size() > kMostHeldAudio ||
           Span(heldAudio_.front().timestamp, heldAudio_.back().timestamp) > kAudioHeldAtStart) {
      if (!connectionVideo_) {
        audioFlows_ = true;
        return ReleaseHeldAudio(std::nullopt);
      }
      heldAudio_.pop_front();
      ++dropped_.beforeKeyFrame;
    }
    return true;
  }
  // Audio of the moments before the first picture; a track far behind the picture is not that
  // but a clock of its own, and the time line places it.
  const std::int64_t behind = Span(tag.timestamp, *startedAt_);
  if (behind > 0 && behind <= Timeline::kMaxBack) {
    ++dropped_.beforeKeyFrame;
    return true;
  }
  audioFlows_ = true;
  return PassFrame(kAudio, tag.timestamp, tag.data, false);
}

bool ContinuousFlv::PassFrame(std::uint8_t type, std::uint32_t timestamp, std::string_view data,
                              bool key) {
  JoinedTag joined;
  joined.type = type;
  joined.data = data;
  joined.keyFrame = key;
  joined.time = timeline_.Place(type == kAudio ? Track::Audio : Track::Video, timestamp,
                                flv::CompositionTime(type, data));
  connectionFrames_ = true;
  return tag_(joined);
}

// Hands on the audio held at the start, from `from` on (all of it without `from`).
bool ContinuousFlv::ReleaseHeldAudio(std::optional<std::uint32_t> from) {
  std::deque<HeldTag> held;
  held.swap(heldAudio_);
  for (const HeldTag& tag : held) {
    if (from && Span(tag.timestamp, *from) > 0) {
      ++dropped_.beforeKeyFrame;
      continue;
    }
    if (!PassFrame(kAudio, tag.timestamp, tag.data, false)) return false;
  }
  return true;
}

}  // namespace quillane
