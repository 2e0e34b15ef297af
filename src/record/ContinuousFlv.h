#pragma once

// One continuous FLV stream from the streams of one connection after another (or from a file
// read in pieces). The first connection's file header goes out once. Every tag's time is placed
// on one Timeline; the data bytes of a tag are never changed. What a player could not use is not
// handed on:
// - Video begins at a key frame: a connection's video before its first key frame is dropped, and
//   so is its audio of the moments before that frame, so that both tracks begin together there;
//   the audio that comes first is held until the key frame shows where that is (a connection
//   without video begins with its audio).
// - A decoder configuration (sequence header) that repeats the one handed on last for its track
//   is dropped; a different one (the resolution or the codec changed) goes out.
// - Of the script data, only each connection's first onMetaData goes out, marked as the stream's
//   metadata, wherever it comes among the leading tags; the rest ("|RtmpSampleAccess", a second
//   onMetaData) is dropped.

#include <cstdint>
#include <deque>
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
  bool endOfSequence = false;   // a video end of sequence: no frame, and no place to begin
  bool metadata = false;        // the connection's onMetaData (script data)
};

// What was left out of the stream, for a report of what was mended.
struct DroppedTags {
  std::uint64_t beforeKeyFrame = 0;   // frames before a connection's first key frame
  std::uint64_t repeatedHeaders = 0;  // sequence headers like the one before them
  std::uint64_t otherScriptData = 0;  // script data other than each connection's onMetaData
};

class ContinuousFlv {
 public:
  // The first connection's file header (with the PreviousTagSize after it), once.
  using HeaderSink = std::function<bool(std::string_view header)>;
  // Each tag that goes out, in order. False stops the stream (Feed then gives false).
  using TagSink = std::function<bool(const JoinedTag& tag)>;

  // How much audio is held while a connection's first key frame is awaited: when this much
  // arrived and no video at all, the connection is taken as one without video.
  static constexpr std::int64_t kAudioHeldAtStart = 3'000;

  ContinuousFlv(HeaderSink header, TagSink tag);

  // The bytes that follow are a new connection's, from its file header on.
  void BeginConnection();

  // The connection's next piece. False when a sink said stop or the connection's stream cannot
  // be read (Problem()).
  bool Feed(std::string_view piece);

  FlvProblem Problem() const { return reader_ ? reader_->Problem() : FlvProblem::None; }
  // The problem for a person; empty when there is none.
  std::string ProblemText() const { return reader_ ? FlvProblemText(*reader_) : std::string(); }
  // Where the connection's next unit begins, counted from its first byte.
  std::uint64_t ConnectionBytesRead() const { return reader_ ? reader_->Consumed() : 0; }
  // Bytes of the connection's unit that is not whole yet.
  std::size_t ConnectionBytesPending() const { return reader_ ? reader_->Pending() : 0; }
  // Whether this connection has handed on a frame (not only headers and script data).
  bool ConnectionGaveFrames() const { return connectionFrames_; }
  const Timeline& Time() const { return timeline_; }
  const DroppedTags& Dropped() const { return dropped_; }
  // The decoder configuration handed on last for audio or video; empty when none was.
  const std::string& AudioSequenceHeader() const { return audioConfig_; }
  const std::string& VideoSequenceHeader() const { return videoConfig_; }

 private:
  struct HeldTag {
    std::uint32_t timestamp = 0;
    std::string data;
  };

  bool OnHeader(std::string_view header);
  bool OnTag(const FlvTag& tag);
  bool OnScriptData(const FlvTag& tag);
  bool OnSequenceHeader(const FlvTag& tag);
  bool OnVideo(const FlvTag& tag);
  bool OnAudio(const FlvTag& tag);
  bool PassFrame(std::uint8_t type, std::uint32_t timestamp, std::string_view data, bool key);
  bool ReleaseHeldAudio(std::optional<std::uint32_t> from);

  HeaderSink header_;
  TagSink tag_;
  std::optional<FlvReader> reader_;
  Timeline timeline_;
  bool headerWritten_ = false;
  std::string audioConfig_;
  std::string videoConfig_;
  DroppedTags dropped_;

  // The current connection.
  bool connectionFrames_ = false;
  bool connectionMetadata_ = false;
  bool connectionVideo_ = false;    // it sent video (a frame of any kind)
  bool connectionNoVideo_ = false;  // its file header says it has none
  bool awaitingKeyFrame_ = true;
  // Its first key frame's timestamp, once it has begun with video.
  std::optional<std::uint32_t> startedAt_;
  bool audioFlows_ = false;  // its audio goes out as it comes: after the start, or without video
  std::deque<HeldTag> heldAudio_;
};

}  // namespace quillane
