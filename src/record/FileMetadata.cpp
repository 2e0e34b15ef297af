/*
 * Builds a recording file's onMetaData script data so that the opening and closing versions have
 * the same length. The constructor drops the stream's duration, filesize and keyframes fields. It
 * then sets size_ by encoding the largest closing content: duration, filesize and keyFrameRoom_
 * key frames. Opening and Closing both encode through Encode and pad with zero bytes to size_, so
 * the closing data can overwrite the opening data in place.
 */
#include "record/FileMetadata.h"

#include <algorithm>

namespace quillane {
namespace {

// Names the file's own values take; the stream's values of these names are dropped.
bool IsFileProperty(const std::string& name) {
  return name == "duration" || name == "filesize" || name == "keyframes";
}

// At most `room` entries, evenly spread over all of them, the first always kept.
std::vector<KeyFrameEntry> Thinned(const std::vector<KeyFrameEntry>& all, std::size_t room) {
  if (all.size() <= room) return all;
  // Rounding the stride up keeps the count within room: 10 entries with room 4 give stride 3,
  // which keeps indices 0, 3, 6 and 9.
  const std::size_t stride = (all.size() + room - 1) / room;
  std::vector<KeyFrameEntry> kept;
  for (std::size_t i = 0; i < all.size(); i += stride)
    kept.push_back(all[i]);
  return kept;
}

}  // namespace

void KeyFrameSampler::Add(const KeyFrameEntry& entry) {
  // Only every stride_-th entry seen is held. With room 2, entries 0 to 3 fill four slots;
  // compaction keeps 0 and 2 and the stride becomes 2. Then 4 and 6 are held, compaction keeps 0
  // and 4, and the stride becomes 4.
  if (seen_++ % stride_ != 0) return;
  held_.push_back(entry);
  // With room 0 the threshold is still 2, so held_ keeps being compacted rather than growing.
  if (held_.size() < 2 * std::max<std::size_t>(room_, 1)) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < held_.size(); i += 2)
    held_[kept++] = held_[i];
  held_.resize(kept);
  stride_ *= 2;
}

FileMetadata::FileMetadata(std::vector<amf0::Property> streamFields, std::size_t keyFrameRoom)
    : keyFrameRoom_(keyFrameRoom) {
  for (amf0::Property& field : streamFields) {
    if (!IsFileProperty(field.name)) fields_.push_back(std::move(field));
  }
  // These are zero-valued placeholder entries, since only their count matters when measuring the
  // largest closing size.
  const std::vector<KeyFrameEntry> full(keyFrameRoom_);
  size_ = Encode({{"duration", 0.0}, {"filesize", 0.0}}, &full).size();
}

std::string FileMetadata::Encode(const std::vector<amf0::Property>& closing,
                                 const std::vector<KeyFrameEntry>* keyFrames) const {
  std::string data;
  amf0::PutString(data, "onMetaData");
  const std::size_t count = fields_.size() + closing.size() + (keyFrames ? 1 : 0);
  amf0::PutEcmaArrayStart(data, static_cast<std::uint32_t>(count));
  for (const auto& list : {&fields_, &closing}) {
    for (const amf0::Property& property : *list) {
      amf0::PutName(data, property.name);
      amf0::PutValue(data, property.value);
    }
  }
  if (keyFrames) {
    std::vector<double> times;
    std::vector<double> positions;
    for (const KeyFrameEntry& entry : *keyFrames) {
      times.push_back(entry.time);
      positions.push_back(static_cast<double>(entry.position));
    }
    amf0::PutName(data, "keyframes");
    amf0::PutObjectStart(data);
    amf0::PutName(data, "times");
    amf0::PutStrictArray(data, times);
    amf0::PutName(data, "filepositions");
    amf0::PutStrictArray(data, positions);
    amf0::PutObjectEnd(data);
  }
  amf0::PutObjectEnd(data);
  return data;
}

std::string FileMetadata::Opening() const {
  std::string data = Encode({}, nullptr);
  // Zero bytes after the object's end reserve the room that duration, filesize and the key frames
  // take at the close.
  data.resize(size_, '\0');
  return data;
}

std::string FileMetadata::Closing(double duration, std::uint64_t fileSize,
                                  const std::vector<KeyFrameEntry>& keyFrames) const {
  const std::vector<KeyFrameEntry> kept = Thinned(keyFrames, keyFrameRoom_);
  std::string data =
      Encode({{"duration", duration}, {"filesize", static_cast<double>(fileSize)}}, &kept);
  data.resize(size_, '\0');
  return data;
}

}  // namespace quillane
