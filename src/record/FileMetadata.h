#pragma once

// A recording file's own onMetaData: the flat properties of the stream's metadata (its size,
// frame rate, codecs), and, once the file is closed, its duration, its size and its key frames
// (times and file positions, which players and editors read to seek). The tag is written with
// room for all of it when the file opens and overwritten in place when it closes, so the file is
// never copied; a file cut before its close still plays, without its length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "record/Amf0.h"

namespace quillane {

struct KeyFrameEntry {
  double time = 0;             // seconds
  std::uint64_t position = 0;  // the byte offset of the key frame's tag in the file
};

// The key frames of a file as it is written, for its metadata: every one until twice `room` are
// held, then every second one of those and of those to come, and so on. What is held stays evenly
// spread, with the first, and bounded however long the file runs (a stream of nothing but tiny
// key frames would otherwise hold as much as it writes).
class KeyFrameSampler {
 public:
  explicit KeyFrameSampler(std::size_t room) : room_(room) {}
  void Add(const KeyFrameEntry& entry);
  const std::vector<KeyFrameEntry>& Held() const { return held_; }

 private:
  std::size_t room_;
  std::vector<KeyFrameEntry> held_;  // every stride_-th key frame
  std::uint64_t seen_ = 0;
  std::uint64_t stride_ = 1;
};

class FileMetadata {
 public:
  // `streamFields`: what the stream's own metadata says (its duration and size are dropped);
  // `keyFrameRoom`: how many key frames the tag has room for (more are thinned out evenly).
  FileMetadata(std::vector<amf0::Property> streamFields, std::size_t keyFrameRoom);

  // The tag's data when the file opens: the stream's fields, padded to Size().
  std::string Opening() const;
  // The tag's data when the file closes, padded to Size().
  std::string Closing(double duration, std::uint64_t fileSize,
                      const std::vector<KeyFrameEntry>& keyFrames) const;
  // The data size of the tag, the same at both ends.
  std::size_t Size() const { return size_; }

 private:
  std::string Encode(const std::vector<amf0::Property>& closing,
                     const std::vector<KeyFrameEntry>* keyFrames) const;

  std::vector<amf0::Property> fields_;
  std::size_t keyFrameRoom_;
  std::size_t size_;
};

}  // namespace quillane
