#pragma once

// Padding for H.264 or H.265 video in FLV that keeps the stream valid: a filler data unit (type
// 12 of H.264, 38 of H.265, which decoders skip) appended to a frame's data, so that a stream can
// carry a chosen bit rate with the clip's own pictures.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FlvTags.h"

namespace quillane::demo {

// The smallest padding a filler unit can add: its length field, its header (one byte in H.264,
// two in H.265: FLV's video codec id 12) and its last byte.
std::size_t SmallestFiller(std::size_t nalLengthSize, std::uint8_t videoCodec = 7);

// The video tag with that timestamp and about `padding` more bytes in its data (exactly that
// many when it is at least SmallestFiller; none when it is less), as far as a tag's data can
// grow (16 MiB less one byte). `nalLengthSize` is the unit length size of the stream's
// sequence header (1 to 4); the tag's codec id says which filler unit.
std::string PaddedVideoTag(const FlvTag& tag, std::uint32_t timestamp, std::size_t nalLengthSize,
                           std::size_t padding);

}  // namespace quillane::demo
