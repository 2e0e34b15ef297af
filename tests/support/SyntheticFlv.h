#pragma once

// FLV streams written byte by byte for the recording tests: a file header, tags of any type and
// time, video key frames and inter frames, and AVC and AAC decoder configurations, so that a
// test states exactly what a server sent.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillane::support {

inline std::string FlvHeader() {
  return std::string("FLV\x01\x05\x00\x00\x00\x09", 9) + std::string(4, '\0');
}

// A whole tag: its header (the timestamp's top byte in the extended field), `data`, and the
// PreviousTagSize.
inline std::string FlvTagBytes(std::uint8_t type, std::uint32_t timestamp, std::string_view data) {
  std::string tag;
  const std::size_t size = data.size();
  tag += static_cast<char>(type);
  tag += static_cast<char>(size >> 16);
  tag += static_cast<char>(size >> 8);
  tag += static_cast<char>(size);
  tag += static_cast<char>(timestamp >> 16);
  tag += static_cast<char>(timestamp >> 8);
  tag += static_cast<char>(timestamp);
  tag += static_cast<char>(timestamp >> 24);
  tag += std::string(3, '\0');  // stream id
  tag += data;
  const std::size_t previous = 11 + size;
  tag += static_cast<char>(previous >> 24);
  tag += static_cast<char>(previous >> 16);
  tag += static_cast<char>(previous >> 8);
  tag += static_cast<char>(previous);
  return tag;
}

// Video data: AVC, a key frame or an inter frame, with a payload that names it.
inline std::string AvcFrame(bool key, std::string_view payload) {
  return std::string(1, key ? '\x17' : '\x27') + std::string("\x01\x00\x00\x00", 4) +
         std::string(payload);
}

// The AVC decoder configuration; `config` stands for its record (a resolution, say).
inline std::string AvcSequenceHeader(std::string_view config) {
  return std::string("\x17\x00\x00\x00\x00", 5) + std::string(config);
}

// Audio data: an AAC frame, and the AAC decoder configuration.
inline std::string AacFrame(std::string_view payload) {
  return std::string("\xAF\x01", 2) + std::string(payload);
}
inline std::string AacSequenceHeader(std::string_view config) {
  return std::string("\xAF\x00", 2) + std::string(config);
}

// A script data tag's data: the AMF0 string "onMetaData" and an empty ECMA array.
inline std::string OnMetaData() {
  return std::string("\x02\x00\x0AonMetaData\x08\x00\x00\x00\x00\x00\x00\x09", 21);
}

}  // namespace quillane::support
