#include "record/ContinuousFlv.h"

#include "record/FlvFormat.h"

namespace quillane {
namespace {

Track TrackOf(std::uint8_t type) {
  if (type == static_cast<std::uint8_t>(flv::TagType::Audio)) return Track::Audio;
  if (type == static_cast<std::uint8_t>(flv::TagType::Video)) return Track::Video;
  return Track::Data;
}

}  // namespace

ContinuousFlv::ContinuousFlv(HeaderSink header, TagSink tag)
    : header_(std::move(header)), tag_(std::move(tag)) {}

void ContinuousFlv::BeginConnection() {
  // Only a connection that gave frames makes the next one a later one: a connection that broke
  // before its first frame leaves the file where it was.
  if (connectionFrames_) laterConnection_ = true;
  connectionFrames_ = false;
  timeline_.BeginConnection();
  reader_.emplace([this](std::string_view header) { return OnHeader(header); },
                  [this](const FlvTag& tag) { return OnTag(tag); });
}

bool ContinuousFlv::Feed(std::string_view piece) {
  if (!reader_) BeginConnection();
  return reader_->Feed(piece);
}

bool ContinuousFlv::OnHeader(std::string_view header) {
  if (headerWritten_) return true;
  headerWritten_ = true;
  return header_(header);
}

bool ContinuousFlv::OnTag(const FlvTag& tag) {
  const Track track = TrackOf(tag.type);
  JoinedTag joined;
  joined.type = tag.type;
  joined.data = tag.data;
  joined.sequenceHeader = flv::IsSequenceHeader(tag.type, tag.data);
  joined.keyFrame =
      track == Track::Video && !joined.sequenceHeader && flv::IsVideoKeyFrame(tag.data);
  if (track == Track::Data && laterConnection_ && !connectionFrames_) {
    return true;  // the new connection's metadata: the file has its own already
  }
  if (joined.sequenceHeader) {
    std::string& written = track == Track::Audio ? audioConfig_ : videoConfig_;
    if (written == tag.data) return true;
    written.assign(tag.data);
  } else if (track != Track::Data) {
    connectionFrames_ = true;
  }
  joined.time = joined.sequenceHeader ? timeline_.ConfigurationTime(track)
                                      : timeline_.Place(track, tag.timestamp);
  return tag_(joined);
}

}  // namespace quillane
