#include "record/Mp4Writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/OwnedFile.h"
#include "platform/Utf8Path.h"
#include "record/DecoderConfig.h"
#include "record/FlvFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace quillane {
namespace {

constexpr std::uint8_t kAudio = static_cast<std::uint8_t>(flv::TagType::Audio);
constexpr std::uint8_t kVideo = static_cast<std::uint8_t>(flv::TagType::Video);
constexpr unsigned kAvc = 7;
constexpr unsigned kHevc = 12;
constexpr unsigned kAac = 10;
constexpr AVRational kMilliseconds{1, 1000};

std::string AvError(int code) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(code, text.data(), text.size());
  return text.data();
}

unsigned Byte(std::string_view data, std::size_t at) {
  return static_cast<unsigned char>(data[at]);
}

// A video tag's parts: its codec (the FLV id, 0 when unknown), packet type (0 configuration,
// 1 frame, 2 end of sequence), composition time and payload, in either header form.
struct VideoTag {
  unsigned codec = 0;
  unsigned packetType = 0;
  std::int64_t composition = 0;
  bool key = false;
  std::string_view payload;
};

std::optional<VideoTag> ReadVideoTag(std::string_view data) {
  if (data.empty()) return std::nullopt;
  VideoTag tag;
  const unsigned first = Byte(data, 0);
  tag.key = (first >> 4 & 0x7) == 1;
  if (first & 0x80) {
    // The extended form: packet type in the low bits, a four-character codec, then for coded
    // frames (1) a composition time; "coded frames X" (3) has none.
    if (data.size() < 5) return std::nullopt;
    const std::string_view fourcc = data.substr(1, 4);
    tag.codec = fourcc == "avc1" ? kAvc : fourcc == "hvc1" ? kHevc : 0;
    const unsigned type = first & 0x0F;
    if (type == 1 && data.size() < 8) return std::nullopt;
    tag.composition = flv::CompositionTime(kVideo, data);
    tag.packetType = type == 3 ? 1 : type;
    tag.payload = data.substr(type == 1 ? 8 : 5);
    return tag;
  }
  tag.codec = first & 0x0F;
  if (tag.codec != kAvc && tag.codec != kHevc) return tag;
  if (data.size() < 5) return std::nullopt;
  tag.packetType = Byte(data, 1);
  tag.composition = flv::CompositionTime(kVideo, data);
  tag.payload = data.substr(5);
  return tag;
}

std::string CodecName(unsigned flvVideoCodec) {
  switch (flvVideoCodec) {
    case 2:
      return "Sorenson H.263";
    case 4:
      return "VP6";
    case 5:
      return "VP6 with alpha";
    default:
      return "codec " + std::to_string(flvVideoCodec);
  }
}

std::string AudioFormatName(unsigned format) {
  switch (format) {
    case 2:
      return "MP3";
    case 11:
      return "Speex";
    default:
      return "format " + std::to_string(format);
  }
}

bool SetExtradata(AVCodecParameters& parameters, std::string_view bytes) {
  parameters.extradata =
      static_cast<std::uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!parameters.extradata) return false;
  std::memcpy(parameters.extradata, bytes.data(), bytes.size());
  parameters.extradata_size = static_cast<int>(bytes.size());
  return true;
}

}  // namespace

// The muxer, its tracks, and the frame each track holds back until the next one tells how long
// it lasts.
struct Mp4Writer::Muxer {
  AVFormatContext* context = nullptr;
  bool headerWritten = false;
  // Written in one pass (room for the index, or fragments), the file goes through a file of
  // ours, which the system is asked to write out as it goes: the sync at the end waits for little.
  bool ownFile = false;
  platform::OwnedFile file;
  std::uint64_t position = 0;
  std::uint64_t end = 0;
  std::uint64_t unwritten = 0;  // bytes since the system was last asked to write out
  std::string failure;          // the file's own words for a write that failed
  struct Track {
    int stream = -1;
    std::optional<Frame> pending;
    std::int64_t lastDts = -1;
    std::int64_t lastStep = 0;
  };
  Track audio;
  Track video;

  ~Muxer() {
    if (!context) return;
    if (ownFile && context->pb) {
      av_freep(&context->pb->buffer);
      avio_context_free(&context->pb);
    } else if (context->pb) {
      avio_closep(&context->pb);
    }
    avformat_free_context(context);
  }

  static constexpr std::uint64_t kWriteOutEvery = 16 * 1024 * 1024;

  static int Write(void* opaque, std::uint8_t* bytes, int size) {
    auto& muxer = *static_cast<Muxer*>(opaque);
    const std::string_view data(reinterpret_cast<const char*>(bytes),
                                static_cast<std::size_t>(size));
    // The muxer skips the index's room and comes back to it: every write goes where it says.
    if (const platform::FileResult failed = muxer.file.WriteAt(muxer.position, data)) {
      muxer.failure = failed->reason;
      return AVERROR(EIO);
    }
    muxer.position += data.size();
    muxer.end = std::max(muxer.end, muxer.position);
    muxer.unwritten += data.size();
    if (muxer.unwritten >= kWriteOutEvery) {
      muxer.file.StartWriteOut();
      muxer.unwritten = 0;
    }
    return size;
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto& muxer = *static_cast<Muxer*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE:
        return static_cast<std::int64_t>(muxer.end);
      case SEEK_SET:
        break;
      case SEEK_CUR:
        offset += static_cast<std::int64_t>(muxer.position);
        break;
      case SEEK_END:
        offset += static_cast<std::int64_t>(muxer.end);
        break;
      default:
        return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    muxer.position = static_cast<std::uint64_t>(offset);
    return offset;
  }
};

Mp4Writer::Mp4Writer(std::filesystem::path path, Mp4Layout layout)
    : path_(std::move(path)), layout_(layout) {
  // What goes wrong is told through the results; the library's own lines (a note on each second
  // pass) would land on the console or nowhere.
  av_log_set_level(AV_LOG_QUIET);
}

Mp4Writer::~Mp4Writer() = default;

bool Mp4Writer::Fail(std::string reason) {
  if (error_.empty()) error_ = std::move(reason);
  return false;
}

bool Mp4Writer::Add(std::uint8_t type, std::int64_t time, std::string_view data) {
  if (!error_.empty()) return false;
  if (type == kVideo) {
    const std::optional<VideoTag> tag = ReadVideoTag(data);
    if (!tag) return Fail("a video tag is too short to read");
    if (tag->codec != kAvc && tag->codec != kHevc) {
      return Fail("the video is " + CodecName(tag->codec) + ", which MP4 is not made of here");
    }
    if (tag->packetType == 0) {
      if (videoCodec_ != 0 && videoCodec_ != tag->codec) {
        return Fail("the video's codec changes in the middle of the file");
      }
      videoCodec_ = tag->codec;
      return OnConfiguration(true, tag->payload);
    }
    if (tag->packetType != 1) return true;  // an end of sequence is no frame
    return OnFrame({true, time, tag->composition, tag->key, std::string(tag->payload)});
  }
  if (type == kAudio) {
    if (data.size() < 2) return Fail("an audio tag is too short to read");
    const unsigned format = Byte(data, 0) >> 4;
    if (format != kAac) {
      return Fail("the audio is " + AudioFormatName(format) + ", which MP4 is not made of here");
    }
    if (Byte(data, 1) == 0) return OnConfiguration(false, data.substr(2));
    return OnFrame({false, time, 0, true, std::string(data.substr(2))});
  }
  return true;  // script data
}

// The first configuration of a track describes it. The same one again changes nothing; another
// (a new resolution, a new sample rate) cannot be told within the track.
bool Mp4Writer::OnConfiguration(bool video, std::string_view config) {
  std::string& kept = video ? videoConfig_ : audioConfig_;
  const bool framesWritten = video ? sawVideoFrame_ : sawAudioFrame_;
  if (kept.empty() || (!framesWritten && !opened_)) {
    kept.assign(config);
    return true;
  }
  if (kept == config) return true;
  return Fail(video ? "the video's decoder configuration changes in the middle of the file (a new "
                      "picture size?): record with segments to have a file for each"
                    : "the audio's decoder configuration changes in the middle of the file");
}

bool Mp4Writer::OnFrame(Frame frame) {
  (frame.video ? sawVideoFrame_ : sawAudioFrame_) = true;
  if (opened_) return Write(std::move(frame));
  held_.push_back(std::move(frame));
  const bool described = !videoConfig_.empty() && !audioConfig_.empty();
  const bool heldTooMuch =
      held_.size() >= kMostHeld || held_.back().time - held_.front().time >= kLongestHeld;
  if (!described && !heldTooMuch) return true;
  return Open() && WriteHeld();
}

bool Mp4Writer::WriteHeld() {
  while (!held_.empty()) {
    Frame next = std::move(held_.front());
    held_.pop_front();
    if (!Write(std::move(next))) return false;
  }
  return true;
}

bool Mp4Writer::Open() {
  opened_ = true;
  if (sawVideoFrame_ && videoConfig_.empty()) return Fail("the video has no decoder configuration");
  if (sawAudioFrame_ && audioConfig_.empty()) return Fail("the audio has no decoder configuration");
  muxer_ = std::make_unique<Muxer>();
  // A file by its name, whatever it holds: "rec:1.mp4" is no protocol's address.
  const std::string url = "file:" + platform::PathToUtf8(path_);
  int code = avformat_alloc_output_context2(&muxer_->context, nullptr, "mp4", url.c_str());
  if (code < 0 || !muxer_->context) return Fail("no MP4 muxer: " + AvError(code));
  AVFormatContext* context = muxer_->context;

  if (!videoConfig_.empty()) {
    AVStream* stream = avformat_new_stream(context, nullptr);
    if (!stream) return Fail("out of memory");
    AVCodecParameters& parameters = *stream->codecpar;
    parameters.codec_type = AVMEDIA_TYPE_VIDEO;
    const bool hevc = videoCodec_ == kHevc;
    parameters.codec_id = hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    // hvc1: the parameter sets are in the description alone, as Apple's players want them.
    if (hevc) parameters.codec_tag = MKTAG('h', 'v', 'c', '1');
    const std::optional<PictureSize> size =
        hevc ? HevcPictureSize(videoConfig_) : AvcPictureSize(videoConfig_);
    if (!size) return Fail("the video's decoder configuration cannot be read");
    parameters.width = size->width;
    parameters.height = size->height;
    if (!SetExtradata(parameters, videoConfig_)) return Fail("out of memory");
    stream->time_base = kMilliseconds;
    muxer_->video.stream = stream->index;
  }
  if (!audioConfig_.empty()) {
    AVStream* stream = avformat_new_stream(context, nullptr);
    if (!stream) return Fail("out of memory");
    AVCodecParameters& parameters = *stream->codecpar;
    parameters.codec_type = AVMEDIA_TYPE_AUDIO;
    parameters.codec_id = AV_CODEC_ID_AAC;
    const std::optional<AacLayout> layout = ReadAacLayout(audioConfig_);
    if (!layout) return Fail("the audio's decoder configuration cannot be read");
    parameters.sample_rate = layout->sampleRate;
    av_channel_layout_default(&parameters.ch_layout, layout->channels > 0 ? layout->channels : 2);
    parameters.frame_size = 1024;
    if (!SetExtradata(parameters, audioConfig_)) return Fail("out of memory");
    stream->time_base = kMilliseconds;
    muxer_->audio.stream = stream->index;
  }
  if (context->nb_streams == 0) return Fail("the file holds no audio or video");

  if (layout_.fragments || layout_.indexRoom > 0) {
    const std::string name = platform::PathToUtf8(path_);
    if (const auto failure = muxer_->file.Open(name, platform::OwnedFile::Mode::Replace)) {
      return Fail("cannot make " + name + ": " + failure->reason);
    }
    constexpr int kBuffer = 256 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    if (!buffer) return Fail("out of memory");
    context->pb =
        avio_alloc_context(buffer, kBuffer, 1, muxer_.get(), nullptr, &Muxer::Write, &Muxer::Seek);
    if (!context->pb) {
      av_free(buffer);
      return Fail("out of memory");
    }
    muxer_->ownFile = true;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
  } else {
    code = avio_open(&context->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) return Fail("cannot make " + platform::PathToUtf8(path_) + ": " + AvError(code));
  }
  AVDictionary* options = nullptr;
  // The index at the front: in the room kept for it, or written after the samples and then moved
  // ahead of them.
  if (layout_.fragments) {
    av_dict_set(&options, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
    av_dict_set(&options, "frag_duration", "2000000", 0);  // microseconds
  } else if (layout_.indexRoom > 0) {
    av_dict_set_int(&options, "moov_size", static_cast<std::int64_t>(layout_.indexRoom), 0);
  } else {
    av_dict_set(&options, "movflags", "+faststart", 0);
  }
  code = avformat_write_header(context, &options);
  av_dict_free(&options);
  if (code < 0) return Fail("cannot begin the MP4: " + AvError(code));
  muxer_->headerWritten = true;
  return true;
}

// A frame goes out when the next of its track shows how long it lasts. Each track's decode
// times go strictly forwards (the muxer takes nothing else); a frame is never shown before it is
// decoded.
bool Mp4Writer::Write(Frame frame) {
  Muxer::Track& track = frame.video ? muxer_->video : muxer_->audio;
  if (track.stream < 0) return Fail("a frame of a track that was not described");
  frame.time = std::max(frame.time, track.lastDts + 1);
  TrackTally& tally = frame.video ? tally_.video : tally_.audio;
  if (tally.frames == 0) tally.first = frame.time;

  if (track.pending) {
    track.lastStep = frame.time - track.pending->time;
    if (!Send(track.stream, *track.pending, track.lastStep)) return false;
  }
  track.lastDts = frame.time;
  ++tally.frames;
  track.pending = std::move(frame);
  return true;
}

bool Mp4Writer::Send(int stream, const Frame& frame, std::int64_t duration) {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return Fail("out of memory");
  int code = av_new_packet(packet, static_cast<int>(frame.payload.size()));
  if (code >= 0) {
    std::memcpy(packet->data, frame.payload.data(), frame.payload.size());
    packet->stream_index = stream;
    const std::int64_t lead = frame.video ? layout_.decodeLead : 0;
    packet->dts = frame.time - lead;
    packet->pts = std::max(packet->dts, frame.time + frame.composition);
    packet->duration = duration;
    if (frame.key) packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet, kMilliseconds, muxer_->context->streams[stream]->time_base);
    code = av_write_frame(muxer_->context, packet);
  }
  av_packet_free(&packet);
  if (code < 0) {
    const std::string why = muxer_->failure.empty() ? AvError(code) : muxer_->failure;
    return Fail("cannot write the MP4: " + why);
  }
  return true;
}

bool Mp4Writer::Finish() {
  if (!error_.empty()) return false;
  if (!opened_ && !Open()) return false;
  if (!WriteHeld()) return false;
  for (auto* track : {&muxer_->video, &muxer_->audio}) {
    if (!track->pending) continue;
    // The last frame lasts as long as the one before it.
    const std::int64_t duration = track->lastStep > 0 ? track->lastStep : 1;
    Frame last = std::move(*track->pending);
    track->pending.reset();
    TrackTally& tally = track == &muxer_->video ? tally_.video : tally_.audio;
    tally.end = last.time + duration;
    if (!Send(track->stream, last, duration)) return false;
  }
  int code = av_write_trailer(muxer_->context);
  if (code == AVERROR(EINVAL) && !layout_.fragments && layout_.indexRoom > 0) {
    indexRoomTooSmall_ = true;
  }
  if (code < 0) return Fail("cannot finish the MP4: " + AvError(code));
  if (muxer_->ownFile) {
    avio_flush(muxer_->context->pb);
    if (muxer_->context->pb->error < 0) return Fail("cannot write the MP4: " + muxer_->failure);
    if (const auto failure = muxer_->file.Close()) {
      return Fail("cannot write the MP4: " + failure->reason);
    }
    return true;
  }
  code = avio_closep(&muxer_->context->pb);
  if (code < 0) return Fail("cannot finish the MP4: " + AvError(code));
  return true;
}

}  // namespace quillane
