#pragma once

// Reads an FLV stream as it arrives, in pieces of any size, and hands on whole units only: first
// the file header (with the PreviousTagSize of 0 after it), then each tag. A file made of whole
// units plays however the stream was cut. What it holds between pieces is one unit that is not
// whole yet, at most a tag of the largest accepted size: never the stream.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillane {

struct FlvTag {
  std::uint8_t type = 0;        // 8 audio, 9 video, 18 script data
  std::uint32_t timestamp = 0;  // milliseconds, the extended byte included
  std::string_view data;        // the tag's data, between its header and its PreviousTagSize
  std::string_view bytes;       // the whole unit: header, data and PreviousTagSize
};

enum class FlvProblem {
  None,
  NotFlv,       // the stream does not start with an FLV file header
  TagTooLarge,  // a tag announces more data than flv::kMaxTagDataSize
  Broken,       // a PreviousTagSize does not match its tag (see BrokenAt())
};

class FlvReader {
 public:
  // Called with each whole unit, in order; the views live until the call returns. False stops
  // the reading (Feed then gives false).
  using HeaderSink = std::function<bool(std::string_view bytes)>;
  using TagSink = std::function<bool(const FlvTag& tag)>;

  FlvReader(HeaderSink header, TagSink tag);

  // Takes the next piece of the stream. False when the stream is not readable FLV (see
  // Problem()), or a sink said stop.
  bool Feed(std::string_view piece);

  FlvProblem Problem() const { return problem_; }
  // Where the stream is broken: the offset, from the stream's first byte, of the PreviousTagSize
  // that does not match.
  std::uint64_t BrokenAt() const { return brokenAt_; }
  // Bytes of the units handed on or passed over: where the next unit begins, from the stream's
  // first byte (where a broken or unfinished one begins when there is a problem).
  std::uint64_t Consumed() const { return consumed_; }
  // Tags of unknown kinds passed over so far.
  std::uint64_t SkippedTags() const { return skipped_; }
  // Bytes kept for a unit that is not whole yet.
  std::size_t Pending() const { return pending_.size(); }

 private:
  std::size_t NextUnitSize(std::string_view start);
  bool HandOn(std::string_view unit);

  HeaderSink header_;
  TagSink tag_;
  std::string pending_;  // the start of a unit that is not whole yet
  bool headerDone_ = false;
  FlvProblem problem_ = FlvProblem::None;
  std::uint64_t consumed_ = 0;  // bytes of the units handed on or passed over
  std::uint64_t brokenAt_ = 0;
  std::uint64_t skipped_ = 0;
};

// What the reader's problem means, for a person ("the stream's bytes are broken at byte 1234").
std::string FlvProblemText(const FlvReader& reader);

}  // namespace quillane
