/*
 * Buffers incoming pieces in one string and cuts whole FLV units off its front: Feed appends,
 * TakeUnits checks the header once and then hands each complete tag to the sink, and start_ marks
 * how far the buffer has been consumed. Consumed bytes are erased only once they make up half the
 * buffer or reading stops, so most pieces cost no copy.
 */
#include "cli/FlvSplitter.h"

namespace quillane {
namespace {

constexpr std::size_t kFileHeaderSize = 9;
constexpr std::size_t kTagHeaderSize = 11;
constexpr std::size_t kPreviousTagSize = 4;

std::uint32_t Byte(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t BigEndian24(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) << 16 | Byte(bytes, at + 1) << 8 | Byte(bytes, at + 2);
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) << 24 | BigEndian24(bytes, at + 1);
}

}  // namespace

FlvSplitter::FlvSplitter(HeaderSink header, TagSink tag)
    : header_(std::move(header)), tag_(std::move(tag)) {}

bool FlvSplitter::Feed(std::string_view piece) {
  if (notFlv_) return false;
  buffer_.append(piece);
  const bool go = TakeUnits();
  // What was handed on is dropped; a unit is at most 16 MiB and change, so the buffer is too.
  if (start_ > 0 && (start_ >= buffer_.size() / 2 || !go)) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return go;
}

bool FlvSplitter::TakeUnits() {
  // The views handed to the sinks point into buffer_, so they are valid only during the sink call;
  // Feed may erase or grow the buffer afterwards.
  const std::string_view data(buffer_);
  if (!headerDone_) {
    const std::size_t need = kFileHeaderSize + kPreviousTagSize;
    // The signature is checked as soon as it is there: a page of HTML is no stream.
    if (data.size() >= 3 && data.substr(0, 3) != "FLV") {
      notFlv_ = true;
      return false;
    }
    if (data.size() < need) return true;
    // Bytes 5 to 8 hold the header's own size, which must be exactly 9.
    const std::uint32_t headerSize = BigEndian32(data, 5);
    if (headerSize != kFileHeaderSize) {
      notFlv_ = true;
      return false;
    }
    headerDone_ = true;
    start_ = need;
    if (!header_(data.substr(0, need))) return false;
  }
  for (;;) {
    const std::string_view rest = data.substr(start_);
    if (rest.size() < kTagHeaderSize) return true;
    // Bytes 1 to 3 give the data size, so a tag with 300 bytes of data is a 315-byte unit: 11 +
    // 300 + 4.
    const std::size_t size = kTagHeaderSize + BigEndian24(rest, 1) + kPreviousTagSize;
    if (rest.size() < size) return true;
    FlvTag tag;
    tag.type = static_cast<std::uint8_t>(Byte(rest, 0) & 0x1F);
    // The low 24 bits come from bytes 4 to 6, and byte 7 supplies the top eight.
    tag.timestamp = BigEndian24(rest, 4) | Byte(rest, 7) << 24;
    tag.bytes = rest.substr(0, size);
    start_ += size;
    if (!tag_(tag)) return false;
  }
}

}  // namespace quillane
