#pragma once

// The top-level boxes of an MP4 file, read here from their headers: where its index stands.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace quillane::support {

// Their types, in order ("ftyp", "moov", "mdat", ...).
inline std::vector<std::string> TopLevelBoxes(const std::filesystem::path& file) {
  const std::string bytes = ReadWholeFile(file);
  std::vector<std::string> boxes;
  for (std::uint64_t at = 0; at + 8 <= bytes.size();) {
    std::uint64_t size = 0;
    for (int i = 0; i < 4; ++i)
      size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
    boxes.push_back(bytes.substr(at + 4, 4));
    if (size == 1 && at + 16 <= bytes.size()) {
      size = 0;
      for (int i = 8; i < 16; ++i)
        size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

}  // namespace quillane::support
