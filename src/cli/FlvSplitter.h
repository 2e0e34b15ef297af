#pragma once

// Reads an FLV stream as it arrives, in pieces of any size, and hands on whole units only: first
// the file header (with the PreviousTagSize of 0 after it), then each tag together with the
// PreviousTagSize that follows it. A file made of whole units plays however the stream was cut.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillane {

struct FlvTag {
  std::uint8_t type = 0;        // 8 audio, 9 video, 18 script data
  std::uint32_t timestamp = 0;  // milliseconds, the extended byte included
  std::string_view bytes;       // the whole unit: header, data and PreviousTagSize
};

class FlvSplitter {
 public:
  // Called with each whole unit, in order; false stops the reading (Feed then gives false).
  using HeaderSink = std::function<bool(std::string_view bytes)>;
  using TagSink = std::function<bool(const FlvTag& tag)>;

  FlvSplitter(HeaderSink header, TagSink tag);

  // Takes the next piece of the stream. False when the stream is not FLV, or a sink said stop.
  bool Feed(std::string_view piece);

  bool NotFlv() const { return notFlv_; }
  // Bytes kept for a unit that is not whole yet.
  std::size_t Pending() const { return buffer_.size() - start_; }

 private:
  bool TakeUnits();

  HeaderSink header_;
  TagSink tag_;
  std::string buffer_;
  std::size_t start_ = 0;  // where the next unit begins in buffer_
  bool headerDone_ = false;
  bool notFlv_ = false;
};

}  // namespace quillane
