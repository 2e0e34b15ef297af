#pragma once

// An FLV file's tags as a list a test can change (a timestamp moved, a tag dropped, bytes put in
// between) and write back as a file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record/FlvReader.h"
#include "support/SyntheticFlv.h"

namespace quillane::support {

struct ListedTag {
  std::uint8_t type = 0;
  std::uint32_t timestamp = 0;
  std::string data;
};

// The whole tags of `flv`, in order (a tag cut off at the end is not one).
inline std::vector<ListedTag> TagsOf(std::string_view flv) {
  std::vector<ListedTag> tags;
  FlvReader reader([](std::string_view) { return true; },
                   [&](const FlvTag& tag) {
                     tags.push_back({tag.type, tag.timestamp, std::string(tag.data)});
                     return true;
                   });
  reader.Feed(flv);
  return tags;
}

// A file of the tags after an FLV header of audio and video.
inline std::string FlvOf(const std::vector<ListedTag>& tags) {
  std::string flv = FlvHeader();
  for (const ListedTag& tag : tags)
    flv += FlvTagBytes(tag.type, tag.timestamp, tag.data);
  return flv;
}

}  // namespace quillane::support
