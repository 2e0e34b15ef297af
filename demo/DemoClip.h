#pragma once

// The clips the site streams, made by scripts/make-demo-clip.sh and built into the library so
// that nothing reads a file at run time: demo/media/demo-stream.flv (15 s of H.264 and AAC in
// FLV at 320x180) and demo/media/demo-stream-2.flv (6 s at 256x144, for a room whose resolution
// changes).

#include <string_view>

namespace quillane::demo {

// The clips' bytes; the bodies are generated at build time by EmbedBytes.cmake.
std::string_view DemoClip();
std::string_view SecondDemoClip();

}  // namespace quillane::demo
