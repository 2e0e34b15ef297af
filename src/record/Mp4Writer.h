#pragma once

// Writes the tags of an FLV file, in their order, into an MP4 file through libavformat's MP4
// muxer, without decoding a frame: H.264 or HEVC video and AAC audio as the stream has them,
// composition times kept, the index at the front so that the file plays while it is copied.
// The decoder configurations (sequence headers) describe the tracks; the frames become samples,
// each lasting until the next one of its track. Frames that come before both tracks are
// described are held, a few seconds' worth at most. A track whose configuration changes in the
// middle of the file cannot be described by one MP4 track: the file is refused, not mangled.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillane {

// What went into one track.
struct TrackTally {
  std::uint64_t frames = 0;
  std::int64_t first = 0;  // the first frame's time, ms
  std::int64_t end = 0;    // where the last frame ends, ms
};

struct Mp4Tally {
  TrackTally audio;
  TrackTally video;
};

// How the file holds its index. The usual MP4 has one index of every frame, in front of them
// (moov before mdat), which the muxer keeps in memory until the end; a file of fragments has one
// small index before each run of frames from a key frame on (moof, mdat, moof, mdat, ...), so
// that the memory it takes stays the same however long the file is.
struct Mp4Layout {
  // The room kept for the one index after the file's first box, so that it is written there at
  // the end; 0: it is written after the frames and the file then moved behind it (a second pass).
  std::uint64_t indexRoom = 0;
  // An index per run of frames instead (indexRoom unused): a fragment from each video key frame,
  // and at least every two seconds (a part without video, or with key frames far apart).
  bool fragments = false;
  // How much earlier than its FLV timestamp each video frame is decoded, ms: the most a frame is
  // shown before its timestamp (a negative composition time), so that none is shown before it is
  // decoded, which MP4 cannot hold.
  std::int64_t decodeLead = 0;
};

class Mp4Writer {
 public:
  // Frames held while a track's description is awaited.
  static constexpr std::size_t kMostHeld = 1000;
  static constexpr std::int64_t kLongestHeld = 5'000;

  explicit Mp4Writer(std::filesystem::path path, Mp4Layout layout = {});
  ~Mp4Writer();  // a file not finished is closed as it is; the caller removes it
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // One FLV tag's type (8, 9, 18), its time in ms and its data. Script data is passed over.
  // False once the file cannot be written or the stream cannot go into MP4 (Error()).
  bool Add(std::uint8_t type, std::int64_t time, std::string_view data);
  // Writes the last frames and the index, and moves the index to the front.
  bool Finish();

  const std::string& Error() const { return error_; }
  // Finish() failed because the index did not fit the room kept for it.
  bool IndexRoomTooSmall() const { return indexRoomTooSmall_; }
  // What was written into each track (counted as it goes into the file).
  const Mp4Tally& Tally() const { return tally_; }

 private:
  struct Muxer;
  struct Frame {
    bool video = false;
    std::int64_t time = 0;
    std::int64_t composition = 0;
    bool key = false;
    std::string payload;
  };

  bool Fail(std::string reason);
  bool OnConfiguration(bool video, std::string_view config);
  bool OnFrame(Frame frame);
  bool Open();
  bool WriteHeld();
  bool Write(Frame frame);
  bool Send(int stream, const Frame& frame, std::int64_t duration);

  std::filesystem::path path_;
  Mp4Layout layout_;
  bool indexRoomTooSmall_ = false;
  std::unique_ptr<Muxer> muxer_;
  std::string error_;
  Mp4Tally tally_;
  std::string videoConfig_;
  unsigned videoCodec_ = 0;  // the FLV codec id: 7 AVC, 12 HEVC
  std::string audioConfig_;
  bool sawAudioFrame_ = false;
  bool sawVideoFrame_ = false;
  std::deque<Frame> held_;
  bool opened_ = false;
};

}  // namespace quillane
