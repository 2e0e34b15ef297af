// The H.265 clip in FLV's legacy form (video codec id 12): its sequence header is an
// HEVCDecoderConfigurationRecord and its frames are length-prefixed units, as a stream of it
// carries them, padded to a bit rate or not. ffmpeg reads no such FLV, so the test takes the
// units out of the tags and decodes them as a raw H.265 stream.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "BroadcastClip.h"
#include "FillerPadding.h"
#include "FlvTags.h"
#include "ReceivedStream.h"
#include "support/ProgramRun.h"

namespace quillane {
namespace {

using demo::StreamPlan;
using demo_test::ReceivedStream;
using demo_test::WalkedTag;
using std::chrono::milliseconds;

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

const std::string kStartCode("\0\0\0\x01", 4);

// The units of an HEVCDecoderConfigurationRecord's arrays, each after a start code; nullopt when
// the record is not whole.
std::optional<std::string> ParameterSets(std::string_view record,
                                         std::vector<int>* unitTypes = nullptr) {
  if (record.size() < 23) return std::nullopt;
  std::string units;
  std::size_t at = 23;
  for (int array = 0; array < static_cast<unsigned char>(record[22]); ++array) {
    if (record.size() < at + 3) return std::nullopt;
    if (unitTypes) unitTypes->push_back(record[at] & 0x3F);
    const std::uint32_t count = BigEndian(record, at + 1, 2);
    at += 3;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (record.size() < at + 2) return std::nullopt;
      const std::uint32_t length = BigEndian(record, at, 2);
      if (record.size() < at + 2 + length) return std::nullopt;
      units += kStartCode + std::string(record.substr(at + 2, length));
      at += 2 + length;
    }
  }
  return units;
}

// A frame's units (after the 5 bytes of the video data header), each after a start code.
std::optional<std::string> FrameUnits(std::string_view data, std::size_t lengthSize) {
  std::string units;
  for (std::size_t at = 5; at < data.size();) {
    if (data.size() < at + lengthSize) return std::nullopt;
    const std::uint32_t length = BigEndian(data, at, lengthSize);
    if (data.size() < at + lengthSize + length) return std::nullopt;
    units += kStartCode + std::string(data.substr(at + lengthSize, length));
    at += lengthSize + length;
  }
  return units;
}

// The raw H.265 stream of a connection: its sequence header's parameter sets and its frames.
std::string RawStream(const ReceivedStream& stream) {
  std::string raw;
  for (const WalkedTag& tag : stream.Lead()) {
    if (tag.type == 9 && tag.IsSequenceHeader()) raw += ParameterSets(tag.data.substr(5)).value();
  }
  for (const WalkedTag& tag : stream.Tags()) {
    if (tag.IsVideoFrame()) raw += FrameUnits(tag.data, 4).value();
  }
  return raw;
}

struct Decoded {
  bool ran = false;
  std::string messages;  // ffprobe's errors, none when the stream is sound
  long frames = -1;
};

Decoded DecodeRaw(const std::string& raw, const std::string& name) {
  const std::filesystem::path file =
      std::filesystem::path(testing::TempDir()) / ("quillane-" + name + ".hevc");
  std::ofstream(file, std::ios::binary) << raw;
  // The messages go to standard error: the shell hands them to the output, before the count.
  const support::ProgramRun run = support::RunFromPath(
      {"sh", "-c",
       "ffprobe -v error -f hevc -count_frames -show_entries stream=nb_read_frames "
       "-of default=noprint_wrappers=1:nokey=1 \"$0\" 2>&1",
       file.string()});
  std::filesystem::remove(file);
  Decoded decoded;
  decoded.ran = run.started && run.exitStatus == 0 && !run.output.empty();
  if (!decoded.ran) return decoded;
  const std::size_t lastLine = run.output.rfind('\n', run.output.size() - 2);
  const std::size_t countAt = lastLine == std::string::npos ? 0 : lastLine + 1;
  decoded.frames = std::atol(run.output.substr(countAt).c_str());
  decoded.messages = run.output.substr(0, countAt);
  return decoded;
}

TEST(HevcStream, TheClipIsLegacyFlvWithCodecIdTwelve) {
  const demo::BroadcastClip& clip = demo::HevcClip();
  EXPECT_EQ(clip.VideoCodec(), 12);
  EXPECT_EQ(clip.NalLengthSize(), 4u) << "from the record's lengthSizeMinusOne";
  // The audio runs a little past the last picture: a loop lasts as long as both.
  EXPECT_GE(clip.LoopLength(), milliseconds(6'000)) << "150 frames at 25 per second";
  EXPECT_LT(clip.LoopLength(), milliseconds(6'100));
  std::optional<demo::FlvTag> header;
  for (const demo::FlvTag& tag : clip.LeadingTags()) {
    if (tag.type == 9) header = tag;
  }
  ASSERT_TRUE(header.has_value());
  ASSERT_GT(header->data.size(), 5u + 23u);
  EXPECT_EQ(header->data.substr(0, 5), std::string("\x1C\0\0\0\0", 5))
      << "a key frame's type, codec 12, packet type 0, composition time 0";
  const std::string_view record = header->data.substr(5);
  EXPECT_EQ(record[0], 1) << "configurationVersion";
  std::vector<int> unitTypes;
  EXPECT_TRUE(ParameterSets(record, &unitTypes).has_value());
  EXPECT_EQ(unitTypes, (std::vector<int>{32, 33, 34})) << "VPS, SPS, PPS";

  long videoFrames = 0;
  for (const demo::FlvTag& tag : clip.Frames()) {
    if (tag.type != 9) continue;
    SCOPED_TRACE(tag.timestamp);
    const auto first = static_cast<unsigned char>(tag.data[0]);
    EXPECT_EQ(first & 0x0F, 12);
    EXPECT_EQ(tag.data.substr(1, 4), std::string("\x01\0\0\0", 4)) << "a picture, at its time";
    EXPECT_EQ(tag.timestamp, 40u * static_cast<std::uint32_t>(videoFrames));
    EXPECT_EQ(tag.videoKeyFrame, tag.timestamp % 1000 == 0) << "a key frame every second";
    EXPECT_EQ(first >> 4, tag.videoKeyFrame ? 1 : 2);
    ++videoFrames;
  }
  EXPECT_EQ(videoFrames, 150);
}

TEST(HevcStream, AStreamOfTheClipDecodesPaddedOrNotAcrossLoops) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> bitRate;
    bool endOfSequence;
  };
  const Case cases[] = {
      {"plain", std::nullopt, false},
      {"padded", 2'000'000, false},
      {"closed-loops", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamPlan plan;
    plan.unpaced = true;
    plan.bitRate = c.bitRate;
    plan.endAfter = milliseconds(14'000);
    plan.faults.endOfSequenceEachLoop = c.endOfSequence;
    const ReceivedStream stream(plan, milliseconds(0), 64 * 1024 * 1024, demo::HevcClip());
    long frames = 0;
    long ends = 0;
    for (const WalkedTag& tag : stream.Tags()) {
      ASSERT_TRUE(tag.SizeAgrees());
      frames += tag.IsVideoFrame() ? 1 : 0;
      if (tag.IsEndOfSequence()) {
        ++ends;
        EXPECT_EQ(tag.data, std::string("\x1C\x02\0\0\0", 5)) << "the codec's own end";
      }
    }
    // Every 40 ms of each loop, to 14 s of the broadcast.
    long expectedFrames = 0;
    for (long loop = 0; loop < 3; ++loop) {
      for (long frame = 0; frame < 150; ++frame)
        expectedFrames +=
            frame * 40 + loop * demo::HevcClip().LoopLength().count() < 14'000 ? 1 : 0;
    }
    EXPECT_EQ(frames, expectedFrames);
    EXPECT_EQ(ends, c.endOfSequence ? 2 : 0);
    if (c.bitRate) {
      const double expected = static_cast<double>(*c.bitRate) / 8 * 14;
      EXPECT_NEAR(static_cast<double>(stream.Bytes().size()), expected, expected * 0.01);
    }
    const Decoded decoded = DecodeRaw(RawStream(stream), c.name);
    ASSERT_TRUE(decoded.ran) << "ffprobe is installed by scripts/install-deps.sh";
    EXPECT_EQ(decoded.messages, "");
    EXPECT_EQ(decoded.frames, frames) << "every frame decodes";
  }
}

TEST(HevcStream, AFrameIsPaddedWithAnH265FillerUnit) {
  const std::string frame = demo::MakeFlvTag(9, 40, std::string("\x2C\x01\0\0\0pic", 8));
  const std::string file = std::string("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13) + frame;
  const std::optional<demo::FlvFile> original = demo::ReadFlv(file);
  ASSERT_TRUE(original.has_value());
  const demo::FlvTag& tag = original->tags.at(0);
  EXPECT_EQ(demo::SmallestFiller(4, 12), 7u) << "length, two header bytes, the stop bit";
  struct Case {
    std::size_t padding;
    std::size_t grown;
  };
  for (const Case c : {Case{6, 0}, Case{7, 7}, Case{1000, 1000}}) {
    SCOPED_TRACE(c.padding);
    // The tags view the bytes: kept for as long as the tags are read.
    const std::string bytes = std::string("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13) +
                              demo::PaddedVideoTag(tag, 80, 4, c.padding);
    const std::optional<demo::FlvFile> read = demo::ReadFlv(bytes);
    ASSERT_TRUE(read.has_value());
    const std::string_view data = read->tags.at(0).data;
    ASSERT_EQ(data.size() - tag.data.size(), c.grown);
    if (c.grown == 0) continue;
    const std::string_view unit = data.substr(tag.data.size());
    EXPECT_EQ(BigEndian(unit, 0, 4), unit.size() - 4);
    EXPECT_EQ(unit.substr(4, 2), std::string("\x4C\x01", 2)) << "unit type 38, temporal id 0";
    EXPECT_EQ(unit.find_first_not_of('\xFF', 6), unit.size() - 1);
    EXPECT_EQ(static_cast<unsigned char>(unit.back()), 0x80);
  }
}

}  // namespace
}  // namespace quillane
