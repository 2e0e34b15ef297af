#pragma once

// The fixed parts of the FLV container: the file header, the tag header, the kinds of tag, and
// what the first bytes of an audio or video tag's data say (a key frame, a sequence header).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillane::flv {

constexpr std::size_t kFileHeaderSize = 9;
constexpr std::size_t kTagHeaderSize = 11;
constexpr std::size_t kPreviousTagSizeBytes = 4;
// The largest tag data a recording accepts. The format allows 16 MiB; a real audio or video
// frame stays far below this even at high rates, and the limit bounds what one connection can
// make the recorder hold.
constexpr std::uint32_t kMaxTagDataSize = 8u * 1024 * 1024;

enum class TagType : std::uint8_t {
  Audio = 8,
  Video = 9,
  Script = 18,
};

// The file header and the PreviousTagSize of 0 after it, for a file with audio and video.
std::string FileHeader();

// Big-endian reads; the bytes from `at` on must be there.
std::uint32_t ReadUint24(std::string_view bytes, std::size_t at);
std::uint32_t ReadUint32(std::string_view bytes, std::size_t at);
void PutUint24(char* out, std::uint32_t value);
void PutUint32(char* out, std::uint32_t value);

// The timestamp of the tag header that starts `header` (the extended byte as the top 8 bits).
std::uint32_t TagTimestamp(std::string_view header);

// Writes a tag header of `type` with `dataSize` bytes of data at `timestamp` into out[0..10].
void PutTagHeader(char* out, std::uint8_t type, std::uint32_t dataSize, std::uint32_t timestamp);

// A video tag's data that starts with a key frame (frame type 1), the only place a player can
// begin decoding.
bool IsVideoKeyFrame(std::string_view data);

// A tag's data that configures its track's decoder rather than carrying a frame: the AVC or HEVC
// decoder configuration (packet type 0, also in the extended video header's form) or the AAC
// audio specific configuration (packet type 0).
bool IsSequenceHeader(std::uint8_t type, std::string_view data);

// How long after its timestamp a video frame is shown, ms (AVC and HEVC with B-frames): the
// composition time of the tag's data; 0 where the tag carries none.
std::int64_t CompositionTime(std::uint8_t type, std::string_view data);

// A video tag that ends the sequence (AVC or HEVC packet type 2): no frame, and no place to begin.
bool IsEndOfSequence(std::uint8_t type, std::string_view data);

// A script data tag whose name is "onMetaData" (AMF0), the stream's description of itself; other
// script data ("|RtmpSampleAccess", cue points) is not.
bool IsOnMetaData(std::string_view data);

}  // namespace quillane::flv
