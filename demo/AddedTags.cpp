/*
 * Builds, byte by byte, the payloads of two extra FLV tags: an AMF0 script payload and a five-byte
 * video payload that ends a sequence.
 */
#include "AddedTags.h"

#include <string_view>

namespace quillane::demo {
namespace {

constexpr char kAmfString = 0x02;
constexpr char kAmfBoolean = 0x01;

}  // namespace

std::string SampleAccessData() {
  constexpr std::string_view name = "|RtmpSampleAccess";
  std::string data;
  data += kAmfString;
  // The name's length as a big-endian 16-bit number: 17 gives 0x00 then 0x11.
  data += static_cast<char>((name.size() >> 8) & 0xFF);
  data += static_cast<char>(name.size() & 0xFF);
  data += name;
  for (int i = 0; i < 2; ++i) {
    data += kAmfBoolean;
    data += '\x01';
  }
  return data;
}

std::string EndOfSequenceData(std::uint8_t videoCodec) {
  std::string data(5, '\0');
  data[0] = static_cast<char>(0x10 | (videoCodec & 0x0F));
  data[1] = '\x02';
  return data;
}

}  // namespace quillane::demo
