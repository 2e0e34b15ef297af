#pragma once

// The clip the site streams: demo/media/demo-stream.flv (15 s of H.264 and AAC in FLV, made by
// scripts/make-demo-clip.sh), built into the library so that nothing reads a file at run time.

#include <string_view>

namespace quillane::demo {

// The clip's bytes; the body is generated at build time by EmbedBytes.cmake.
std::string_view DemoClip();

}  // namespace quillane::demo
