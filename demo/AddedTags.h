#pragma once

// The data of tags a stream carries that the clips do not: some servers begin a stream with a
// script tag that grants a player access to its samples, and an encoder ends a sequence of
// pictures with an end-of-sequence packet.

#include <cstdint>
#include <string>

namespace quillane::demo {

// Script data: the AMF0 string "|RtmpSampleAccess" and the booleans true and true.
std::string SampleAccessData();

// Video data that ends a sequence: frame type 1 (key) and the codec id, the packet type 2 and a
// composition time of 0, with nothing after them.
std::string EndOfSequenceData(std::uint8_t videoCodec);

}  // namespace quillane::demo
