#pragma once

// Padding for H.264 video in FLV that keeps the stream valid: a filler data unit (type 12, which
// decoders skip) appended to a frame's data, so that a stream can carry a chosen bit rate with
// the clip's own pictures.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FlvTags.h"

namespace quillane::demo {

// The smallest padding a filler unit can add: its length field, its header byte and its last
// byte.
std::size_t SmallestFiller(std::size_t nalLengthSize);

// The video tag with that timestamp and about `padding` more bytes in its data (exactly that
// many when it is at least SmallestFiller; none when it is less), as far as a tag's data can
// grow (16 MiB less one byte). `nalLengthSize` is the unit length size of the stream's
// sequence header (1 to 4).
std::string PaddedVideoTag(const FlvTag& tag, std::uint32_t timestamp, std::size_t nalLengthSize,
                           std::size_t padding);

}  // namespace quillane::demo
