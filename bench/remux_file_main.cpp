// Makes one FLV file into MP4 as a finished part is made, keeping the FLV: the program that
// bench/remux_against_ffmpeg.sh times against ffmpeg's own remux.
//   bench_remux_file FILE.flv

#include <cstdio>

#include "platform/Utf8Path.h"
#include "record/Mp4Conversion.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench_remux_file FILE.flv\n", stderr);
    return 2;
  }
  const quillane::Mp4Conversion made =
      quillane::ConvertToMp4(quillane::platform::PathFromUtf8(argv[1]), true);
  if (made.failure) {
    std::fprintf(stderr, "bench_remux_file: %s\n", made.failure->c_str());
    return 1;
  }
  std::printf("%s\n", quillane::platform::PathToUtf8(made.mp4).c_str());
  return 0;
}
