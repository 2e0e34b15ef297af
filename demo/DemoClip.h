#pragma once

// The clips the site streams, made by scripts/make-demo-clip.sh and built into the library so
// that nothing reads a file at run time: demo/media/demo-stream.flv (15 s of H.264 and AAC in
// FLV at 320x180), demo/media/demo-stream-2.flv (6 s at 256x144, for a room whose resolution
// changes) and demo/media/demo-stream-hevc.flv (6 s of H.265 at 320x180, video codec id 12).

#include <string_view>

namespace quillane::demo {

// The clips' bytes; the bodies are generated at build time by EmbedBytes.cmake.
std::string_view DemoClip();
std::string_view SecondDemoClip();
std::string_view HevcDemoClip();

}  // namespace quillane::demo
