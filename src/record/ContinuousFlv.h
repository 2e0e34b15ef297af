#pragma once

// One continuous FLV stream from the streams of one connection after another. The first
// connection's file header and script data go out as they come; a later connection's are not
// repeated. A decoder configuration (sequence header) that repeats the one written last for its
// track is dropped; a different one (the resolution or the codec changed) goes out, so that a
// player reconfigures. Every tag's time is placed on one Timeline; the data bytes of a tag are
// never changed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "record/FlvReader.h"
#include "record/Timeline.h"

namespace quillane {

// A tag of the continuous stream, valid for the call it is handed to.
struct JoinedTag {
  std::uint8_t type = 0;
  std::int64_t time = 0;  // file time, milliseconds
  std::string_view data;
  bool keyFrame = false;        // a video key frame, where a player can begin
  bool sequenceHeader = false;  // a decoder configuration rather than a frame
};

class ContinuousFlv {
 public:
  // The first connection's file header (with the PreviousTagSize after it), once.
  using HeaderSink = std::function<bool(std::string_view header)>;
  // Each tag that goes out, in order. False stops the stream (Feed then gives false).
  using TagSink = std::function<bool(const JoinedTag& tag)>;

  ContinuousFlv(HeaderSink header, TagSink tag);

  // The bytes that follow are a new connection's, from its file header on.
  void BeginConnection();

  // The connection's next piece. False when a sink said stop or the connection's stream cannot
  // be read (Problem()).
  bool Feed(std::string_view piece);

  FlvProblem Problem() const { return reader_ ? reader_->Problem() : FlvProblem::None; }
  // Whether this connection has handed on a frame (not only headers and script data).
  bool ConnectionGaveFrames() const { return connectionFrames_; }
  const Timeline& Time() const { return timeline_; }
  // The decoder configuration written last for audio or video; empty when none was.
  const std::string& AudioSequenceHeader() const { return audioConfig_; }
  const std::string& VideoSequenceHeader() const { return videoConfig_; }

 private:
  bool OnHeader(std::string_view header);
  bool OnTag(const FlvTag& tag);

  HeaderSink header_;
  TagSink tag_;
  std::optional<FlvReader> reader_;
  Timeline timeline_;
  bool headerWritten_ = false;
  bool laterConnection_ = false;   // a connection after the first that gave frames
  bool connectionFrames_ = false;  // this connection has handed on a frame
  std::string audioConfig_;
  std::string videoConfig_;
};

}  // namespace quillane
