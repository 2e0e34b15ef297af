// FLV files broken as files are found broken, made here from the demo site's clip, repaired and
// read back by the real prober and decoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "DemoClip.h"
#include "record/FlvReader.h"
#include "record/FlvRepair.h"
#include "support/FlvTagList.h"
#include "support/Prober.h"
#include "support/SyntheticFlv.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;

using support::FlvOf;
using support::ListedTag;

std::vector<ListedTag> ClipTags() {
  return support::TagsOf(demo::DemoClip());
}

std::string TruncatedMidTag() {
  const std::string_view clip = demo::DemoClip();
  return std::string(clip.substr(0, clip.size() * 2 / 3 + 5));
}

// The stream's clock jumps an hour ahead at 5 s and back at 10 s.
std::string ClockJumpsAnHourAndBack() {
  std::vector<ListedTag> tags = ClipTags();
  for (ListedTag& tag : tags) {
    if (tag.timestamp >= 5000 && tag.timestamp < 10000) tag.timestamp += 3'600'000;
  }
  return FlvOf(tags);
}

// Audio stamped 12 s after the video it goes with.
std::string AudioTwelveSecondsLate() {
  std::vector<ListedTag> tags = ClipTags();
  for (ListedTag& tag : tags) {
    if (tag.type == 8) tag.timestamp += 12'000;
  }
  return FlvOf(tags);
}

// 5000 bytes of noise between two tags in the middle.
std::string GarbageInTheMiddle() {
  const std::vector<ListedTag> tags = ClipTags();
  std::string flv = support::FlvHeader();
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (i == tags.size() / 2) {
      for (int n = 0; n < 5000; ++n) {
        noise = noise * 1103515245 + 12345;
        flv += static_cast<char>(noise >> 16);
      }
    }
    flv += support::FlvTagBytes(tags[i].type, tags[i].timestamp, tags[i].data);
  }
  return flv;
}

// The file header's PreviousTagSize, always 0, says 9.
std::string HeaderSizeWrong() {
  std::string flv(demo::DemoClip());
  flv[12] = 9;
  return flv;
}

std::string NoMetadata() {
  std::vector<ListedTag> tags = ClipTags();
  std::erase_if(tags, [](const ListedTag& tag) { return tag.type == 18; });
  return FlvOf(tags);
}

struct BrokenFile {
  const char* name;
  std::string (*make)();
  // What the report must say was mended.
  int breaksAtLeast = 0;
  std::uint64_t bytesSkipped = 0;
  bool tailCutOff = false;
  // Of the clip's 375 video frames, how many come out at least: what is lost is the broken
  // stretch and the frames up to the key frame after it.
  std::size_t videoFrames = 0;
};

std::string CaseName(const testing::TestParamInfo<BrokenFile>& tested) {
  return tested.param.name;
}

class FlvRepairTest : public testing::TestWithParam<BrokenFile> {
 protected:
  void SetUp() override {
    folder_ = support::TestFolder("repair_");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_P(FlvRepairTest, ComesOutWholeInStepAndWithItsLength) {
  const std::string broken = GetParam().make();
  const fs::path input = folder_ / "broken.flv";
  std::ofstream(input, std::ios::binary).write(broken.data(), std::streamsize(broken.size()));
  OutputPlan plan;
  plan.nameTemplate = (folder_ / "mended.flv").string();

  const RepairResult result = RepairFlv(input, plan);

  ASSERT_FALSE(result.failure) << *result.failure;
  ASSERT_EQ(result.files, std::vector<fs::path>{folder_ / "mended.flv"});
  EXPECT_EQ(support::ReadWholeFile(input), broken) << "the file read was changed";
  EXPECT_GE(result.report.breaksClosed, GetParam().breaksAtLeast);
  EXPECT_EQ(result.report.bytesSkipped, GetParam().bytesSkipped);
  EXPECT_EQ(result.report.placesSkipped, GetParam().bytesSkipped > 0 ? 1 : 0);
  EXPECT_EQ(result.report.unreadableTail > 0, GetParam().tailCutOff);

  const fs::path mended = result.files.front();
  EXPECT_EQ(support::DecodeErrors(mended), "");
  const support::Probe probe = support::ProbePackets(mended);
  ASSERT_TRUE(probe.ran);
  // Each track's times only go forwards.
  std::map<std::string, double> last;
  std::map<std::string, double> first;
  for (const support::ProbedPacket& packet : probe.packets) {
    if (last.count(packet.kind)) {
      EXPECT_GE(packet.time, last[packet.kind]) << packet.kind;
    } else {
      first[packet.kind] = packet.time;
    }
    last[packet.kind] = packet.time;
  }
  ASSERT_TRUE(last.count("video") && last.count("audio"));
  const auto videoFrames = std::count_if(probe.packets.begin(), probe.packets.end(),
                                         [](const auto& packet) { return packet.kind == "video"; });
  EXPECT_GE(static_cast<std::size_t>(videoFrames), GetParam().videoFrames);
  // Audio and video in step, as the clip has them: they begin and end together.
  EXPECT_NEAR(first["audio"], first["video"], 0.1);
  EXPECT_NEAR(last["audio"], last["video"], 0.2);
  // The length in its onMetaData is the span of its frames.
  const double span = std::max(last["audio"], last["video"]);
  EXPECT_NEAR(probe.duration, span, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, FlvRepairTest,
    testing::Values(BrokenFile{"TruncatedMidTag", TruncatedMidTag, 0, 0, true, 245},
                    BrokenFile{"ClockJumpsAnHourAndBack", ClockJumpsAnHourAndBack, 2, 0, false,
                               375},
                    BrokenFile{"AudioTwelveSecondsLate", AudioTwelveSecondsLate, 1, 0, false, 375},
                    BrokenFile{"GarbageInTheMiddle", GarbageInTheMiddle, 0, 5000, false, 350},
                    BrokenFile{"NoMetadata", NoMetadata, 0, 0, false, 375},
                    BrokenFile{"HeaderSizeWrong", HeaderSizeWrong, 0, 0, false, 375}),
    CaseName);

}  // namespace
}  // namespace quillane
