// A live stream's faults in its bytes, one connection at a time with the test's clock: the
// leading tags in another order, with |RtmpSampleAccess or without onMetaData, an end of
// sequence after each loop, one wrong PreviousTagSize per connection; and a decoder reads every
// stream whose fault is in time alone without a word.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "FlvTags.h"
#include "ReceivedStream.h"
#include "support/ProgramRun.h"

namespace quillane {
namespace {

using demo::MetadataPlace;
using demo::StreamFaults;
using demo::StreamPlan;
using demo::TimeSpan;
using demo_test::ReceivedStream;
using demo_test::WalkedTag;
using std::chrono::milliseconds;

constexpr std::size_t kTwoLoops = 1'100'000;
constexpr std::uint32_t kLoop = 15'080;
constexpr std::uint32_t kLastTagOfLoop = 15'057;  // the clip's last audio frame

StreamPlan PlanOf(bool unpaced, bool restart, StreamFaults faults = {}) {
  StreamPlan plan;
  plan.unpaced = unpaced;
  plan.restartTimestamps = restart;
  plan.faults = faults;
  return plan;
}

// What a leading tag is, in a word.
std::string KindOf(const WalkedTag& tag) {
  if (tag.IsScriptNamed("|RtmpSampleAccess")) return "access";
  if (tag.IsScriptNamed("onMetaData")) return "metadata";
  if (tag.type == 9 && tag.IsSequenceHeader()) return "video header";
  if (tag.type == 8 && tag.IsSequenceHeader()) return "audio header";
  return "other";
}

TEST(StreamBytesFaults, TheLeadingTagsComeInTheOrderTheFaultsAskFor) {
  struct Case {
    bool sampleAccess;
    MetadataPlace metadata;
    std::vector<std::string> kinds;
  };
  const Case cases[] = {
      {false, MetadataPlace::First, {"metadata", "video header", "audio header"}},
      {true, MetadataPlace::First, {"access", "metadata", "video header", "audio header"}},
      {false, MetadataPlace::AfterHeaders, {"video header", "audio header", "metadata"}},
      {true, MetadataPlace::AfterHeaders, {"access", "video header", "audio header", "metadata"}},
      {false, MetadataPlace::None, {"video header", "audio header"}},
      {true, MetadataPlace::None, {"access", "video header", "audio header"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds.front() + " " + std::to_string(c.kinds.size()));
    const ReceivedStream stream(
        PlanOf(false, false, {.sampleAccess = c.sampleAccess, .metadata = c.metadata}),
        milliseconds(47'000), 100'000);
    ASSERT_EQ(stream.Bytes().substr(0, 3), "FLV");
    std::vector<std::string> kinds;
    for (const WalkedTag& tag : stream.Lead()) {
      kinds.push_back(KindOf(tag));
      EXPECT_TRUE(tag.SizeAgrees());
      EXPECT_EQ(tag.timestamp, tag.IsScriptData() ? 0u : 46'240u) << kinds.back();
      if (kinds.back() == "access") {
        EXPECT_EQ(tag.data, std::string("\x02\x00\x11|RtmpSampleAccess\x01\x01\x01\x01", 24))
            << "the string and the booleans true and true";
      }
      if (kinds.back() == "metadata") {
        EXPECT_EQ(tag.data, demo::FirstClip().LeadingTags().front().data);
      }
    }
    EXPECT_EQ(kinds, c.kinds);
    ASSERT_FALSE(stream.Tags().empty());
    EXPECT_TRUE(stream.Tags().front().IsKeyFrame()) << "then the frames as ever";
    EXPECT_TRUE(demo::ReadFlvStart(stream.Bytes()).has_value());
  }
}

TEST(StreamBytesFaults, AnEndOfSequenceClosesEachLoopStampedAsItsLastVideoFrame) {
  struct Case {
    bool endOfSequence;
    milliseconds arrival;
    bool unpaced;
    bool restart;
  };
  const Case cases[] = {
      {true, milliseconds(0), true, false},
      {true, milliseconds(20'000), false, true},
      {true, milliseconds(14'990), true, true},
      {false, milliseconds(0), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.arrival.count()) + (c.endOfSequence ? "" : ", none"));
    const ReceivedStream plain(PlanOf(c.unpaced, false), c.arrival, 2 * kTwoLoops);
    const ReceivedStream stream(
        PlanOf(c.unpaced, c.restart, {.endOfSequenceEachLoop = c.endOfSequence}), c.arrival,
        kTwoLoops);
    const std::uint32_t start = plain.Tags().front().timestamp;
    std::size_t ends = 0;
    std::size_t next = 0;  // the plain connection's next tag
    std::optional<std::uint32_t> lastVideo;
    for (std::size_t i = 0; i < stream.Tags().size(); ++i) {
      const WalkedTag& tag = stream.Tags()[i];
      ASSERT_TRUE(tag.SizeAgrees());
      if (!tag.IsEndOfSequence()) {
        // Every other tag is the broadcast's own, in order.
        ASSERT_LT(next, plain.Tags().size());
        ASSERT_EQ(tag.data, plain.Tags()[next].data) << i;
        ASSERT_EQ(tag.timestamp, plain.Tags()[next].timestamp - (c.restart ? start : 0)) << i;
        if (tag.type == 9) lastVideo = tag.timestamp;
        ++next;
        continue;
      }
      ++ends;
      EXPECT_EQ(tag.data, std::string("\x17\x02\x00\x00\x00", 5));
      ASSERT_TRUE(lastVideo.has_value());
      EXPECT_EQ(tag.timestamp, *lastVideo) << "stamped as the last video frame";
      ASSERT_GT(next, 0u);
      EXPECT_EQ(plain.Tags()[next - 1].timestamp % kLoop, kLastTagOfLoop)
          << "right after the loop's last tag";
      if (next < plain.Tags().size()) {
        EXPECT_EQ(plain.Tags()[next].timestamp % kLoop, 0u) << "before the next loop's first";
        EXPECT_TRUE(plain.Tags()[next].IsKeyFrame());
      }
    }
    const std::uint32_t reached = plain.Tags()[next - 1].timestamp;
    const std::size_t loopsEnded = reached / kLoop - start / kLoop;
    EXPECT_GE(loopsEnded, 2u);
    EXPECT_EQ(ends, c.endOfSequence ? loopsEnded : 0u);
  }
}

TEST(StreamBytesFaults, APausedLoopEndHasNoEndOfSequenceAndVideoComesBackWithAKeyFrame) {
  // The pause covers the first loop's last video frame (14960) and ends in the next loop.
  const ReceivedStream stream(
      PlanOf(true, false,
             {.videoPause = TimeSpan{milliseconds(14'000), milliseconds(2'500)},
              .endOfSequenceEachLoop = true}),
      milliseconds(0), kTwoLoops);
  std::vector<std::uint32_t> ends;
  std::optional<WalkedTag> firstVideoAfterPause;
  for (const WalkedTag& tag : stream.Tags()) {
    if (tag.IsEndOfSequence()) ends.push_back(tag.timestamp);
    if (tag.type == 9 && tag.timestamp >= 14'000 && !firstVideoAfterPause)
      firstVideoAfterPause = tag;
  }
  ASSERT_GE(ends.size(), 1u);
  EXPECT_EQ(ends.front(), kLoop + 14'960) << "the first loop had no end of sequence";
  ASSERT_TRUE(firstVideoAfterPause.has_value());
  EXPECT_TRUE(firstVideoAfterPause->IsKeyFrame());
  EXPECT_EQ(firstVideoAfterPause->timestamp, kLoop + 2'000);
}

TEST(StreamBytesFaults, OnePreviousTagSizeOfEachConnectionIsOneTooLargeWhereItsTimeSays) {
  struct Case {
    milliseconds at;  // into the connection's own time
    milliseconds arrival;
    bool unpaced;
    bool restart;
  };
  const Case cases[] = {
      {milliseconds(0), milliseconds(0), true, false},
      {milliseconds(2'500), milliseconds(47'000), false, false},
      {milliseconds(2'500), milliseconds(47'000 - 2 * kLoop), false, true},
      {milliseconds(2'510), milliseconds(1'200), true, true},
      {milliseconds(20'000), milliseconds(13'000), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.count()) + " into a connection arriving at " +
                 std::to_string(c.arrival.count()));
    const ReceivedStream stream(PlanOf(c.unpaced, c.restart, {.wrongTagSizeAt = c.at}), c.arrival,
                                kTwoLoops);
    for (const WalkedTag& tag : stream.Lead())
      EXPECT_TRUE(tag.SizeAgrees());
    const std::uint32_t start = stream.Tags().front().timestamp;
    std::vector<std::size_t> wrong;
    for (std::size_t i = 0; i < stream.Tags().size(); ++i) {
      if (!stream.Tags()[i].SizeAgrees()) wrong.push_back(i);
    }
    ASSERT_EQ(wrong.size(), 1u) << "once a connection";
    const WalkedTag& broken = stream.Tags()[wrong.front()];
    EXPECT_EQ(broken.previousTagSize, 11 + broken.data.size() + 1);
    // The first tag at or past the time, counted from the connection's first frame.
    EXPECT_GE(broken.timestamp - start, c.at.count());
    if (wrong.front() > 0) {
      EXPECT_LT(stream.Tags()[wrong.front() - 1].timestamp - start, c.at.count());
    }
    // A reader that checks the sizes stops right there, and reads what came before it.
    const std::size_t brokenSizeAt = broken.offset + 11 + broken.data.size();
    EXPECT_FALSE(demo::ReadFlvStart(stream.Bytes()).has_value());
    const std::optional<demo::FlvFile> before =
        demo::ReadFlvStart(std::string_view(stream.Bytes()).substr(0, brokenSizeAt));
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->tags.size(), stream.Lead().size() + wrong.front());
    // Put right, the bytes are a sound stream: nothing else is off.
    std::string mended = stream.Bytes();
    const std::string right = demo::MakeFlvTag(9, 0, broken.data).substr(11 + broken.data.size());
    mended.replace(brokenSizeAt, 4, right);
    EXPECT_TRUE(demo::ReadFlvStart(mended).has_value());
  }
}

// What ffmpeg says decoding the file to nothing: its messages at the error level.
std::optional<std::string> DecoderMessages(const std::string& bytes, const std::string& name) {
  const std::filesystem::path file =
      std::filesystem::path(testing::TempDir()) / ("quillane-faults-" + name + ".flv");
  std::ofstream(file, std::ios::binary) << bytes;
  // The messages go to standard error: the shell hands them to the output.
  const support::ProgramRun run = support::RunFromPath(
      {"sh", "-c", "ffmpeg -nostdin -v error -i \"$0\" -f null - 2>&1", file.string()});
  std::filesystem::remove(file);
  if (!run.started || run.exitStatus != 0) return std::nullopt;
  return run.output;
}

// Every line of the messages says `what`; true for none.
bool EveryLineSays(const std::string& messages, const std::string& what) {
  for (std::size_t at = 0; at < messages.size();) {
    const std::size_t end = messages.find('\n', at);
    if (messages.substr(at, end - at).find(what) == std::string::npos) return false;
    at = end == std::string::npos ? messages.size() : end + 1;
  }
  return true;
}

constexpr std::size_t kSome = SIZE_MAX;

TEST(StreamBytesFaults, ADecoderReadsEachStreamWithNoWordButOnWhatItsFaultDoes) {
  const TimeSpan gap{milliseconds(3'000), milliseconds(12'000)};
  struct Case {
    const char* name;
    StreamFaults faults;
    // What every message says, and how many there are; none for a fault a decoder takes.
    const char* says;
    std::size_t messages;  // kSome: more than none
  };
  const Case cases[] = {
      {"audio-shift", {.audioShift = milliseconds(300)}, "", 0},
      {"audio-shift-back", {.audioShift = milliseconds(-300)}, "", 0},
      {"audio-gap", {.audioGap = gap}, "", 0},
      {"video-pause", {.videoPause = gap}, "", 0},
      {"clock-jump", {.clockJumpAt = milliseconds(4'000)}, "", 0},
      // From the restart on, every packet is stamped before the muxer's last of its stream.
      {"clock-restart",
       {.clockRestartAt = milliseconds(9'000)},
       "non monotonically increasing dts",
       kSome},
      {"sample-access", {.sampleAccess = true, .metadata = MetadataPlace::AfterHeaders}, "", 0},
      {"no-metadata", {.metadata = MetadataPlace::None}, "", 0},
      {"end-of-sequence", {.endOfSequenceEachLoop = true}, "", 0},
      // A frame a second steps back, in 32 s: the first video frame has none before it.
      {"early-video", {.earlyVideoEvery = 25}, "non monotonically increasing dts", 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamPlan plan = PlanOf(true, false, c.faults);
    plan.endAfter = milliseconds(32'000);
    const ReceivedStream stream(plan, milliseconds(0), 64 * 1024 * 1024);
    ASSERT_GT(stream.Tags().size(), 1000u);
    const std::optional<std::string> messages = DecoderMessages(stream.Bytes(), c.name);
    ASSERT_TRUE(messages.has_value()) << "ffmpeg is installed by scripts/install-deps.sh";
    const auto lines =
        static_cast<std::size_t>(std::count(messages->begin(), messages->end(), '\n'));
    if (c.messages == kSome) {
      EXPECT_GT(lines, 0u);
    } else {
      EXPECT_EQ(lines, c.messages) << *messages;
    }
    EXPECT_TRUE(EveryLineSays(*messages, c.says)) << *messages;
  }
}

}  // namespace
}  // namespace quillane
