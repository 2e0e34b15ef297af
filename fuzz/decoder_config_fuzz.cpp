// A stream's decoder configurations (an AVC or HEVC configuration record, an AAC audio specific
// configuration), as a site sends them in its sequence headers, read for an MP4's track
// description. Nothing may crash, hang or read past the bytes; a size that comes out is one a
// picture can have.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record/DecoderConfig.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckSize(const std::optional<quillane::PictureSize>& size) {
  if (size)
    Check(size->width > 0 && size->height > 0 && size->width <= 16384 && size->height <= 16384);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckSize(quillane::AvcPictureSize(bytes));
  CheckSize(quillane::HevcPictureSize(bytes));
  if (const auto layout = quillane::ReadAacLayout(bytes)) {
    Check(layout->sampleRate > 0 && layout->channels >= 0 && layout->channels <= 8);
  }
  return 0;
}
