// FLV files made into MP4: the demo site's clips (H.264 and HEVC with AAC, as ffmpeg encoded
// them) and files changed from them to show each refusal, checked with the real prober.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DemoClip.h"
#include "record/DecoderConfig.h"
#include "record/FlvReader.h"
#include "record/Mp4Conversion.h"
#include "record/Mp4Probe.h"
#include "support/FlvTagList.h"
#include "support/Mp4Boxes.h"
#include "support/Prober.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;

using support::FlvOf;
using support::ListedTag;
using support::TagsOf;
using support::TopLevelBoxes;

// The first sequence header of a track, after its FLV bytes (five for video, two for audio).
std::string ConfigurationOf(std::string_view clip, std::uint8_t type) {
  for (const ListedTag& tag : TagsOf(clip)) {
    const bool header = tag.data.size() > 2 && tag.data[1] == 0;
    if (tag.type == type && header) return tag.data.substr(type == 9 ? 5 : 2);
  }
  return {};
}

struct PacketCounts {
  std::size_t video = 0;
  std::size_t audio = 0;
  std::vector<double> shown;  // each video packet's presentation time, in decoding order
};

// What the FLV's own tags hold, read here byte by byte: the prober's FLV reader knows no HEVC.
PacketCounts CountFlvFrames(std::string_view flv) {
  PacketCounts counts;
  for (const ListedTag& tag : TagsOf(flv)) {
    if (tag.data.size() < 2 || tag.data[1] != 1) continue;  // a configuration or an end
    if (tag.type == 8) ++counts.audio;
    if (tag.type != 9) continue;
    ++counts.video;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(tag.data[at]); };
    const std::int32_t composition = byte(2) << 16 | byte(3) << 8 | byte(4);
    counts.shown.push_back((tag.timestamp + composition) / 1000.0);
  }
  return counts;
}

PacketCounts CountPackets(const fs::path& file);

// The MP4 holds the FLV's frames, each picture shown when the FLV showed it (composition times
// kept), and decodes without a word.
void ExpectTheFlvsFrames(const PacketCounts& before, const fs::path& mp4) {
  const PacketCounts after = CountPackets(mp4);
  EXPECT_EQ(after.video, before.video);
  EXPECT_EQ(after.audio, before.audio);
  ASSERT_EQ(after.shown.size(), before.shown.size());
  for (std::size_t i = 0; i < after.shown.size(); ++i)
    EXPECT_NEAR(after.shown[i], before.shown[i], 0.0015) << "video packet " << i;
  EXPECT_EQ(support::DecodeErrors(mp4), "");
}

PacketCounts CountPackets(const fs::path& file) {
  PacketCounts counts;
  for (const support::ProbedPacket& packet : support::ProbePackets(file).packets) {
    if (packet.kind == "video") {
      ++counts.video;
      counts.shown.push_back(packet.shown);
    } else if (packet.kind == "audio") {
      ++counts.audio;
    }
  }
  return counts;
}

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& tested) {
  return tested.param.name;
}

class Mp4ConversionTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = support::TestFolder("mp4_");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Write(const std::string& name, std::string_view bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

struct ClipCase {
  const char* name;
  std::string_view (*clip)();
};

class ClipConversion : public Mp4ConversionTest, public testing::WithParamInterface<ClipCase> {};

TEST_P(ClipConversion, EveryFrameGoesIntoAnMp4WithItsIndexInFrontAndTheFlvGoes) {
  const fs::path flv = Write("show.flv", GetParam().clip());
  const PacketCounts before = CountFlvFrames(GetParam().clip());
  ASSERT_GT(before.video, 0u);
  ASSERT_GT(before.audio, 0u);

  const Mp4Conversion result = ConvertToMp4(flv, false);

  ASSERT_FALSE(result.failure) << *result.failure;
  EXPECT_EQ(result.mp4, folder_ / "show.mp4");
  EXPECT_EQ(Names(), std::vector<std::string>{"show.mp4"});
  ExpectTheFlvsFrames(before, result.mp4);
  // The index in front, read here from the boxes: ftyp, moov (and the rest of its room), mdat.
  const std::vector<std::string> boxes = TopLevelBoxes(result.mp4);
  ASSERT_GE(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], "moov");
  EXPECT_EQ(boxes.back(), "mdat");
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipConversion,
                         testing::Values(ClipCase{"H264", demo::DemoClip},
                                         ClipCase{"Hevc", demo::HevcDemoClip}),
                         CaseName<ClipCase>);

TEST_F(Mp4ConversionTest, ALongPartIsMadeOfFragmentsWithAllItsFrames) {
  const fs::path flv = Write("long.flv", demo::DemoClip());
  const PacketCounts before = CountFlvFrames(demo::DemoClip());
  // The clip's 1000 frames or so count as long past 100.
  const Mp4Conversion result = ConvertToMp4(flv, false, {100, std::nullopt});
  ASSERT_FALSE(result.failure) << *result.failure;
  const std::vector<std::string> boxes = TopLevelBoxes(result.mp4);
  ASSERT_GE(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], "ftyp");
  EXPECT_EQ(boxes[1], "moov");
  // A fragment from each of the clip's key frames (one a second, 15 seconds).
  EXPECT_GE(std::count(boxes.begin(), boxes.end(), "moof"), 15);
  const Mp4ProbeResult probe = ProbeMp4(result.mp4);
  ASSERT_TRUE(probe.contents) << probe.error;
  EXPECT_TRUE(probe.contents->fragments);
  ExpectTheFlvsFrames(before, result.mp4);
}

TEST_F(Mp4ConversionTest, AnIndexThatOutgrowsItsRoomIsMovedInFrontInASecondPass) {
  const fs::path flv = Write("show.flv", demo::DemoClip());
  const Mp4Conversion result = ConvertToMp4(flv, false, {kMostFramesInOneIndex, 100});
  ASSERT_FALSE(result.failure) << *result.failure;
  const std::vector<std::string> boxes = TopLevelBoxes(result.mp4);
  ASSERT_EQ(boxes.size(), 4u);  // ftyp, moov, free, mdat: the muxer's own, no room left over
  EXPECT_EQ(boxes[1], "moov");
  EXPECT_EQ(boxes[3], "mdat");
  ExpectTheFlvsFrames(CountFlvFrames(demo::DemoClip()), result.mp4);
  EXPECT_EQ(Names(), std::vector<std::string>{"show.mp4"});
}

// Each picture shown up to 80 ms before its timestamp (a negative composition time): the same
// pictures at the same times as the clip, decoded earlier.
TEST_F(Mp4ConversionTest, PicturesShownBeforeTheirTimestampKeepTheirTimes) {
  std::vector<ListedTag> tags = TagsOf(demo::DemoClip());
  for (ListedTag& tag : tags) {
    if (tag.type != 9 || tag.data.size() < 5 || tag.data[1] != 1) continue;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(tag.data[at]); };
    const std::int32_t composition = (byte(2) << 16 | byte(3) << 8 | byte(4)) - 80;
    const auto raw = static_cast<std::uint32_t>(composition) & 0xFFFFFF;
    tag.data[2] = static_cast<char>(raw >> 16);
    tag.data[3] = static_cast<char>(raw >> 8);
    tag.data[4] = static_cast<char>(raw);
    tag.timestamp += 80;
  }
  const std::string shifted = FlvOf(tags);
  const fs::path flv = Write("early.flv", shifted);
  const Mp4Conversion result = ConvertToMp4(flv, false);
  ASSERT_FALSE(result.failure) << *result.failure;
  ExpectTheFlvsFrames(CountFlvFrames(demo::DemoClip()), result.mp4);
}

// A name that a library would read as an address ("rec:" a protocol), given as it is.
TEST_F(Mp4ConversionTest, ANameWithAColonIsAFileName) {
  Write("rec:1.flv", demo::DemoClip());
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  const Mp4Conversion result = ConvertToMp4("rec:1.flv", false);
  fs::current_path(before);
  ASSERT_FALSE(result.failure) << *result.failure;
  EXPECT_EQ(Names(), std::vector<std::string>{"rec:1.mp4"});
}

TEST_F(Mp4ConversionTest, TheTrackDescriptionsGiveThePictureSizeTheDecoderFinds) {
  const fs::path flv = Write("show.flv", demo::HevcDemoClip());
  const Mp4Conversion result = ConvertToMp4(flv, true);
  ASSERT_FALSE(result.failure) << *result.failure;
  const auto sizes = support::VideoFrameSizes(result.mp4);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.front(), std::make_pair(320, 180));
}

TEST_F(Mp4ConversionTest, KeepingTheFlvLeavesBoth) {
  const fs::path flv = Write("show.flv", demo::DemoClip());
  const Mp4Conversion result = ConvertToMp4(flv, true);
  ASSERT_FALSE(result.failure) << *result.failure;
  EXPECT_EQ(Names(), (std::vector<std::string>{"show.flv", "show.mp4"}));
  EXPECT_EQ(support::ReadWholeFile(flv), demo::DemoClip());
}

TEST_F(Mp4ConversionTest, AnMp4OfTheSameNameIsNeverReplaced) {
  const fs::path flv = Write("show.flv", demo::DemoClip());
  Write("show.mp4", "someone else's");
  const Mp4Conversion result = ConvertToMp4(flv, false);
  ASSERT_FALSE(result.failure) << *result.failure;
  EXPECT_EQ(result.mp4, folder_ / "show (2).mp4");
  EXPECT_EQ(support::ReadWholeFile(folder_ / "show.mp4"), "someone else's");
  EXPECT_EQ(Names(), (std::vector<std::string>{"show (2).mp4", "show.mp4"}));
}

// What MP4 cannot hold, or a file that cannot be read, leaves the FLV as it was and nothing else.
struct RefusalCase {
  const char* name;
  std::string (*make)();
  const char* reason;  // a part of the failure's words
};

std::string TruncatedMidTag() {
  const std::string_view clip = demo::DemoClip();
  return std::string(clip.substr(0, clip.size() / 2 + 7));
}

std::string Mp3Audio() {
  std::vector<ListedTag> tags = TagsOf(demo::DemoClip());
  for (ListedTag& tag : tags) {
    if (tag.type == 8) tag.data = "\x2F" + tag.data.substr(1);
  }
  return FlvOf(tags);
}

std::string PictureSizeChanges() {
  std::vector<ListedTag> tags = TagsOf(demo::DemoClip());
  const std::vector<ListedTag> second = TagsOf(demo::SecondDemoClip());
  for (const ListedTag& tag : second) {
    if (tag.type != 9 || tag.data[1] != 0) continue;
    ListedTag moved = tag;
    moved.timestamp = tags.back().timestamp;
    tags.push_back(moved);
    break;
  }
  return FlvOf(tags);
}

std::string NoVideoConfiguration() {
  std::vector<ListedTag> tags = TagsOf(demo::DemoClip());
  std::erase_if(tags, [](const ListedTag& tag) { return tag.type == 9 && tag.data[1] == 0; });
  return FlvOf(tags);
}

std::string NotFlv() {
  return "<html>not a stream</html>";
}

class Refusal : public Mp4ConversionTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, KeepsTheFlvAndSaysWhy) {
  const std::string bytes = GetParam().make();
  const fs::path flv = Write("show.flv", bytes);
  const Mp4Conversion result = ConvertToMp4(flv, false);
  ASSERT_TRUE(result.failure);
  EXPECT_NE(result.failure->find(GetParam().reason), std::string::npos) << *result.failure;
  EXPECT_TRUE(result.mp4.empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"show.flv"});
  EXPECT_EQ(support::ReadWholeFile(flv), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refusal,
    testing::Values(RefusalCase{"TruncatedMidTag", TruncatedMidTag, "middle of a tag"},
                    RefusalCase{"Mp3Audio", Mp3Audio, "MP3"},
                    RefusalCase{"PictureSizeChanges", PictureSizeChanges, "changes in the middle"},
                    RefusalCase{"NoVideoConfiguration", NoVideoConfiguration,
                                "video has no decoder configuration"},
                    RefusalCase{"NotFlv", NotFlv, "cannot be read"}),
    CaseName<RefusalCase>);

// The picture size from each clip's own configuration, as ffmpeg encoded it: 180 and 144 lines
// are not whole macroblock rows, so the cropping is read too.
struct SizeCase {
  const char* name;
  std::string_view (*clip)();
  bool hevc;
  int width;
  int height;
};

class PictureSizeOf : public testing::TestWithParam<SizeCase> {};

TEST_P(PictureSizeOf, AClipsConfiguration) {
  const std::string record = ConfigurationOf(GetParam().clip(), 9);
  ASSERT_FALSE(record.empty());
  const auto size = GetParam().hevc ? HevcPictureSize(record) : AvcPictureSize(record);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, GetParam().width);
  EXPECT_EQ(size->height, GetParam().height);
  // A record cut anywhere gives nothing rather than a wrong size.
  for (std::size_t cut = 0; cut + 4 < record.size(); ++cut) {
    const auto cutSize = GetParam().hevc ? HevcPictureSize(record.substr(0, cut))
                                         : AvcPictureSize(record.substr(0, cut));
    if (cutSize) {
      EXPECT_EQ(cutSize->width, GetParam().width) << "cut at " << cut;
      EXPECT_EQ(cutSize->height, GetParam().height) << "cut at " << cut;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Clips, PictureSizeOf,
                         testing::Values(SizeCase{"First", demo::DemoClip, false, 320, 180},
                                         SizeCase{"Second", demo::SecondDemoClip, false, 256, 144},
                                         SizeCase{"Hevc", demo::HevcDemoClip, true, 320, 180}),
                         CaseName<SizeCase>);

TEST(AacLayout, RatesAndChannelsOfAudioConfigurations) {
  struct Case {
    std::string config;
    std::optional<AacLayout> layout;
  };
  const std::vector<Case> cases{
      {"\x12\x10", AacLayout{44100, 2}},
      {"\x11\x90", AacLayout{48000, 2}},
      {"\x12\x08", AacLayout{44100, 1}},
      {"\x13\x88", AacLayout{22050, 1}},
      // An explicit rate of 12345 Hz (index 15, then 24 bits).
      {std::string("\x17\x80\x18\x1C\x88", 5), AacLayout{12345, 1}},
      {"\x16\x88", std::nullopt},  // rate index 13 is reserved
      {"\x12", std::nullopt},      // cut short
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto layout = ReadAacLayout(c.config);
    ASSERT_EQ(layout.has_value(), c.layout.has_value()) << testing::PrintToString(c.config);
    if (!layout) continue;
    EXPECT_EQ(layout->sampleRate, c.layout->sampleRate) << testing::PrintToString(c.config);
    EXPECT_EQ(layout->channels, c.layout->channels) << testing::PrintToString(c.config);
  }
  EXPECT_EQ(ReadAacLayout(ConfigurationOf(demo::DemoClip(), 8))->channels, 1);
}

}  // namespace
}  // namespace quillane
