#include "record/Mp4Probe.h"

#include <array>

#include "platform/OwnedFile.h"
#include "platform/Utf8Path.h"
#include "record/FlvFormat.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace quillane {
namespace {

// Walks the file's top-level boxes to the first of moov and mdat. nullopt: neither was found.
std::optional<bool> IndexFirst(const std::string& url) {
  platform::OwnedFile file;
  if (file.Open(url, platform::OwnedFile::Mode::Read)) return std::nullopt;
  std::uint64_t at = 0;
  std::string header;
  for (int boxes = 0; boxes < 1000; ++boxes) {
    if (file.ReadAt(at, 16, header) || header.size() < 8) return std::nullopt;
    std::uint64_t size = flv::ReadUint32(header, 0);
    const std::string_view type = std::string_view(header).substr(4, 4);
    if (type == "moov") return true;
    if (type == "mdat") return false;
    if (size == 1) {
      if (header.size() < 16) return std::nullopt;
      size = std::uint64_t{flv::ReadUint32(header, 8)} << 32 | flv::ReadUint32(header, 12);
    }
    if (size < 8) return std::nullopt;  // a box to the end of the file, or a broken one
    at += size;
  }
  return std::nullopt;
}

}  // namespace

Mp4ProbeResult ProbeMp4(const std::filesystem::path& path) {
  const std::string url = platform::PathToUtf8(path);
  AVFormatContext* context = nullptr;
  const int code = avformat_open_input(&context, url.c_str(), av_find_input_format("mov"), nullptr);
  if (code < 0) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(code, text.data(), text.size());
    return {std::nullopt, "cannot read " + url + " as MP4: " + text.data()};
  }
  Mp4Contents contents;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVStream* stream = context->streams[i];
    Mp4Track track;
    track.frames = static_cast<std::uint64_t>(std::max<std::int64_t>(0, stream->nb_frames));
    if (stream->duration > 0) {
      track.length = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
    }
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !contents.video) {
      contents.video = track;
    } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !contents.audio) {
      contents.audio = track;
    }
  }
  avformat_close_input(&context);
  contents.indexFirst = IndexFirst(url).value_or(false);
  return {contents, {}};
}

}  // namespace quillane
