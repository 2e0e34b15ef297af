/*
 * Refuses a path where something exists, then writes the bytes through a binary ofstream; the
 * stream's state after close reports a failed open or write.
 */
#include <fstream>

#include "platform/PrivateFile.h"
#include "platform/Utf8Path.h"

namespace quillane::platform {

std::optional<std::string> WritePrivateFile(const std::filesystem::path& path,
                                            std::string_view bytes) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return PathToUtf8(path) + ": already there";
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) return PathToUtf8(path) + ": cannot be written";
  return std::nullopt;
}

}  // namespace quillane::platform
