#include "record/Mp4Probe.h"

#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "platform/OwnedFile.h"
#include "platform/Utf8Path.h"
#include "record/FlvFormat.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace quillane {
namespace {

constexpr std::uint64_t kLargestIndexBox = 64 * 1024 * 1024;

struct Box {
  std::string_view type;
  std::string_view body;  // after its header
};

// The boxes one after the other in `bytes`; stops at one that does not fit.
std::vector<Box> Boxes(std::string_view bytes) {
  std::vector<Box> boxes;
  while (bytes.size() >= 8) {
    std::uint64_t size = flv::ReadUint32(bytes, 0);
    std::size_t header = 8;
    if (size == 1 && bytes.size() >= 16) {
      size = std::uint64_t{flv::ReadUint32(bytes, 8)} << 32 | flv::ReadUint32(bytes, 12);
      header = 16;
    } else if (size == 0) {
      size = bytes.size();
    }
    if (size < header || size > bytes.size()) break;
    boxes.push_back({bytes.substr(4, 4), bytes.substr(header, size - header)});
    bytes.remove_prefix(size);
  }
  return boxes;
}

const Box* Child(const std::vector<Box>& boxes, std::string_view type) {
  for (const Box& box : boxes) {
    if (box.type == type) return &box;
  }
  return nullptr;
}

std::uint32_t U32(std::string_view bytes, std::size_t at) {
  return at + 4 <= bytes.size() ? flv::ReadUint32(bytes, at) : 0;
}

// A track of a file of fragments, as its moov describes it and its fragments add up.
struct FragmentTrack {
  bool video = false;
  bool audio = false;
  std::uint32_t timescale = 0;
  std::uint32_t defaultDuration = 0;  // trex's
  std::uint64_t frames = 0;
  std::optional<std::uint64_t> start;  // the first fragment's decoding time, in timescale units
  std::uint64_t duration = 0;          // of its samples, in timescale units
};

void ReadMoov(std::string_view moov, std::map<std::uint32_t, FragmentTrack>& tracks) {
  const std::vector<Box> children = Boxes(moov);
  for (const Box& trak : children) {
    if (trak.type != "trak") continue;
    const std::vector<Box> parts = Boxes(trak.body);
    const Box* tkhd = Child(parts, "tkhd");
    const Box* mdia = Child(parts, "mdia");
    if (!tkhd || !mdia || tkhd->body.empty()) continue;
    const bool longTimes = tkhd->body[0] == 1;
    FragmentTrack& track = tracks[U32(tkhd->body, longTimes ? 20 : 12)];
    const std::vector<Box> media = Boxes(mdia->body);
    if (const Box* mdhd = Child(media, "mdhd"); mdhd && !mdhd->body.empty()) {
      track.timescale = U32(mdhd->body, mdhd->body[0] == 1 ? 20 : 12);
    }
    if (const Box* hdlr = Child(media, "hdlr"); hdlr && hdlr->body.size() >= 12) {
      track.video = hdlr->body.substr(8, 4) == "vide";
      track.audio = hdlr->body.substr(8, 4) == "soun";
    }
  }
  if (const Box* mvex = Child(children, "mvex")) {
    for (const Box& trex : Boxes(mvex->body)) {
      if (trex.type == "trex") tracks[U32(trex.body, 4)].defaultDuration = U32(trex.body, 12);
    }
  }
}

// Adds a fragment's runs of samples to their tracks.
void ReadMoof(std::string_view moof, std::map<std::uint32_t, FragmentTrack>& tracks) {
  for (const Box& traf : Boxes(moof)) {
    if (traf.type != "traf") continue;
    const std::vector<Box> parts = Boxes(traf.body);
    const Box* tfhd = Child(parts, "tfhd");
    if (!tfhd) continue;
    const std::uint32_t tfhdFlags = U32(tfhd->body, 0) & 0xFFFFFF;
    FragmentTrack& track = tracks[U32(tfhd->body, 4)];
    std::uint32_t duration = track.defaultDuration;
    if (tfhdFlags & 0x08) {
      std::size_t at = 8 + ((tfhdFlags & 0x01) ? 8 : 0) + ((tfhdFlags & 0x02) ? 4 : 0);
      duration = U32(tfhd->body, at);
    }
    if (const Box* tfdt = Child(parts, "tfdt"); tfdt && !track.start && !tfdt->body.empty()) {
      track.start = tfdt->body[0] == 1
                        ? std::uint64_t{U32(tfdt->body, 4)} << 32 | U32(tfdt->body, 8)
                        : U32(tfdt->body, 4);
    }
    for (const Box& trun : parts) {
      if (trun.type != "trun") continue;
      const std::uint32_t flags = U32(trun.body, 0) & 0xFFFFFF;
      const std::uint32_t count = U32(trun.body, 4);
      std::size_t at = 8 + ((flags & 0x001) ? 4 : 0) + ((flags & 0x004) ? 4 : 0);
      const std::size_t perSample = ((flags & 0x100) ? 4 : 0) + ((flags & 0x200) ? 4 : 0) +
                                    ((flags & 0x400) ? 4 : 0) + ((flags & 0x800) ? 4 : 0);
      track.frames += count;
      for (std::uint32_t n = 0; n < count; ++n, at += perSample)
        track.duration += (flags & 0x100) ? U32(trun.body, at) : duration;
    }
  }
}

// Whether the box whose body is `size` bytes at `at` has a child of `type`, read by the children's
// headers alone.
bool HasChild(const platform::OwnedFile& file, std::uint64_t at, std::uint64_t size,
              std::string_view type) {
  std::string header;
  for (std::uint64_t offset = 0; offset + 8 <= size;) {
    if (file.ReadAt(at + offset, 8, header) || header.size() < 8) return false;
    if (std::string_view(header).substr(4, 4) == type) return true;
    const std::uint64_t child = flv::ReadUint32(header, 0);
    if (child < 8) return false;
    offset += child;
  }
  return false;
}

// Walks the file's top-level boxes: whether moov comes before mdat, and for a file of fragments
// what its fragments hold. nullopt: the boxes cannot be followed.
std::optional<Mp4Contents> WalkBoxes(const std::string& url) {
  platform::OwnedFile file;
  if (file.Open(url, platform::OwnedFile::Mode::Read)) return std::nullopt;
  Mp4Contents contents;
  bool moovSeen = false;
  bool mdatSeen = false;
  std::map<std::uint32_t, FragmentTrack> tracks;
  std::string header;
  std::string body;
  for (std::uint64_t at = 0;;) {
    if (file.ReadAt(at, 16, header)) return std::nullopt;
    if (header.empty()) break;
    if (header.size() < 8) return std::nullopt;
    std::uint64_t size = flv::ReadUint32(header, 0);
    std::uint64_t headerSize = 8;
    if (size == 1) {
      if (header.size() < 16) return std::nullopt;
      size = std::uint64_t{flv::ReadUint32(header, 8)} << 32 | flv::ReadUint32(header, 12);
      headerSize = 16;
    }
    if (size < headerSize) return std::nullopt;  // a box to the end of the file, or a broken one
    const std::string_view type = std::string_view(header).substr(4, 4);
    if (type == "mdat" && !mdatSeen) {
      mdatSeen = true;
      contents.indexFirst = moovSeen;
    }
    // A file with one index needs none of its moov here (libavformat reads it); one of fragments
    // has an mvex in its moov, and a small moov.
    const bool fragmentsMoov =
        type == "moov" && HasChild(file, at + headerSize, size - headerSize, "mvex");
    if (type == "moov") moovSeen = true;
    if (fragmentsMoov || type == "moof") {
      if (size - headerSize > kLargestIndexBox) return std::nullopt;
      if (file.ReadAt(at + headerSize, size - headerSize, body)) return std::nullopt;
      if (type == "moov") {
        ReadMoov(body, tracks);
      } else {
        contents.fragments = true;
        ReadMoof(body, tracks);
      }
    }
    at += size;
  }
  if (!contents.fragments) return contents;
  for (const auto& [id, track] : tracks) {
    if (!track.video && !track.audio) continue;
    Mp4Track counted;
    counted.frames = track.frames;
    if (track.timescale > 0) {
      counted.end = static_cast<std::int64_t>((track.start.value_or(0) + track.duration) * 1000 /
                                              track.timescale);
    }
    (track.video ? contents.video : contents.audio) = counted;
  }
  return contents;
}

}  // namespace

Mp4ProbeResult ProbeMp4(const std::filesystem::path& path) {
  const std::string url = platform::PathToUtf8(path);
  const std::optional<Mp4Contents> walked = WalkBoxes(url);
  if (!walked) return {std::nullopt, "cannot follow the boxes of " + url};
  if (walked->fragments) return {walked, {}};
  AVFormatContext* context = nullptr;
  // A file by its name, whatever it holds: "rec:1.mp4" is no protocol's address.
  const std::string address = "file:" + url;
  const int code =
      avformat_open_input(&context, address.c_str(), av_find_input_format("mov"), nullptr);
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
  contents.indexFirst = walked->indexFirst;
  return {contents, {}};
}

}  // namespace quillane
