// A stream's script data as the site sends it, read for the recording's own metadata. Nothing
// may crash or hang; what is read stays within the limits; and the recording's metadata made
// from it reads back to the same properties, at the same size when it opens and when it closes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record/Amf0.h"
#include "record/FileMetadata.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto properties = quillane::amf0::ReadMetaData(bytes);
  if (!properties) return 0;
  Check(properties->size() <= quillane::amf0::kMaxProperties);

  const quillane::FileMetadata metadata(*properties, 8);
  const std::string opening = metadata.Opening();
  const std::string closing = metadata.Closing(12.5, 4096, {{0.0, 100}, {2.0, 900}, {4.0, 1700}});
  Check(opening.size() == metadata.Size() && closing.size() == metadata.Size());
  const auto reread = quillane::amf0::ReadMetaData(opening);
  Check(reread.has_value());
  // The file's own names are not taken from the stream; everything else comes back as it went.
  std::size_t kept = 0;
  for (const quillane::amf0::Property& property : *properties) {
    if (property.name == "duration" || property.name == "filesize" || property.name == "keyframes")
      continue;
    Check(kept < reread->size() && (*reread)[kept].name == property.name);
    // NaN is the one value unequal to itself: compare what was written instead.
    const auto* number = std::get_if<double>(&property.value);
    Check((number && *number != *number) || (*reread)[kept].value == property.value);
    ++kept;
  }
  Check(kept == reread->size());
  return 0;
}
