// One connection's stream, driven with a clock of the test's own: what a viewer gets first, when
// each tag is due, how the looped clip's timestamps run on, and how the body ends, resets,
// stalls or carries a bit rate. (What arrives on the wire: LiveStreamTest, ScriptedRoomsTest.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BroadcastClip.h"
#include "DrivenBody.h"
#include "FillerPadding.h"
#include "FlvTags.h"
#include "LiveStreamBody.h"
#include "support/ProgramRun.h"

namespace quillane {
namespace {

using demo::BodyStep;
using demo::LiveStreamBody;
using demo::StreamPlan;
using demo_test::Drive;
using demo_test::Sent;
using std::chrono::milliseconds;
using std::chrono::seconds;
using TimePoint = StreamPlan::TimePoint;

// An arbitrary point of the steady clock that all of a test's times count from.
const TimePoint kLive = TimePoint{} + std::chrono::hours(1000);

// The tags of what was sent, as a player reads them: views into `bytes`.
std::vector<demo::FlvTag> Tags(const std::string& bytes) {
  // A cut stream still yields its whole tags; a stream that cannot be read gives none instead of
  // failing the test here.
  const std::optional<demo::FlvFile> file = demo::ReadFlvStart(bytes);
  return file ? file->tags : std::vector<demo::FlvTag>{};
}

// The tags of a step after the first, which starts at a tag rather than at the file header.
class StepTags {
 public:
  // Later steps carry bare tags, so the clip's file header goes in front for ReadFlvStart. The
  // tags view file_, which is declared first so it is built first; a copy would leave its tags
  // viewing the source's string, so copying is deleted.
  explicit StepTags(const std::string& bytes)
      : file_(std::string(demo::FirstClip().FileHeader()) + bytes), tags_(Tags(file_)) {}
  StepTags(const StepTags&) = delete;
  StepTags& operator=(const StepTags&) = delete;
  const std::vector<demo::FlvTag>& tags() const { return tags_; }

 private:
  const std::string file_;
  const std::vector<demo::FlvTag> tags_;
};

// A viewer arriving 47 s in gets three phases: a lead step of header and leading tags due at once,
// a burst from the latest key frame, then steps paced by timestamp.
TEST(LiveStreamBody, AViewerGetsTheHeadersThenTheLatestKeyFrameAtOnceThenEachTagWhenDue) {
  const demo::BroadcastClip& clip = demo::FirstClip();
  ASSERT_EQ(clip.LoopLength(), milliseconds(15080)) << "the clip's last tag (15057) and a frame";
  // 47 s in: the fourth loop (from 45240), 1760 ms into it; its latest key frame is at 1000.
  const TimePoint now = kLive + seconds(47);
  LiveStreamBody body(clip, StreamPlan{.liveSince = kLive}, now);

  const BodyStep lead = body.Next(now);
  ASSERT_EQ(lead.kind, BodyStep::Kind::Send);
  // The default time point lies long before kLive, so the lead is sent without waiting.
  EXPECT_EQ(lead.due, TimePoint{});
  const std::optional<demo::FlvFile> leading = demo::ReadFlv(lead.bytes);
  ASSERT_TRUE(leading.has_value()) << "the first step is whole tags";
  EXPECT_EQ(leading->header, clip.FileHeader());
  ASSERT_EQ(leading->tags.size(), clip.LeadingTags().size());
  EXPECT_EQ(leading->tags[0].type, 18);
  EXPECT_EQ(leading->tags[0].timestamp, 0u) << "script data at time 0, where players read it";
  for (std::size_t i = 1; i < leading->tags.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(leading->tags[i].sequenceHeader);
    EXPECT_EQ(leading->tags[i].timestamp, 45240u + 1000u) << "with the first frame";
    EXPECT_EQ(leading->tags[i].data, clip.LeadingTags()[i].data);
  }

  // What the broadcast sent since its latest key frame comes at once, in one step.
  const BodyStep burst = body.Next(now);
  ASSERT_EQ(burst.kind, BodyStep::Kind::Send);
  const StepTags burstTags(burst.bytes);
  const std::vector<demo::FlvTag>& caughtUp = burstTags.tags();
  ASSERT_FALSE(caughtUp.empty());
  EXPECT_TRUE(caughtUp.front().videoKeyFrame);
  // 46240 = 45240 + 1000, the key frame that opens the burst; its tags are all at or before now,
  // and the step is due at that key frame's time.
  EXPECT_EQ(caughtUp.front().timestamp, 46240u);
  EXPECT_LE(kLive + milliseconds(caughtUp.back().timestamp), now);
  EXPECT_EQ(burst.due, kLive + milliseconds(46240));

  // Then each later step is due when its first tag's timestamp says.
  TimePoint previous = now;
  // Each call passes the previous due time as the clock, as Drive does.
  for (int i = 0; i < 50; ++i) {
    const BodyStep step = body.Next(previous);
    ASSERT_EQ(step.kind, BodyStep::Kind::Send);
    const StepTags stepTags(step.bytes);
    const std::vector<demo::FlvTag>& tags = stepTags.tags();
    ASSERT_FALSE(tags.empty());
    EXPECT_EQ(step.due, kLive + milliseconds(tags.front().timestamp));
    // Everything up to now went out in the burst, so every later step is due after it.
    EXPECT_GT(step.due, now);
    EXPECT_GE(step.due, previous);
    for (const demo::FlvTag& tag : tags)
      EXPECT_EQ(tag.timestamp, tags.front().timestamp) << "only tags due together share a step";
    previous = step.due;
  }
}

// For both clips, an unpaced body must repeat the clip's frames exactly, each loop's timestamps
// shifted by loop × LoopLength and rising within each tag type.
TEST(LiveStreamBody, TheLoopedClipsTimestampsRunOnAndItsDataIsTheClips) {
  for (const demo::BroadcastClip* clip : {&demo::FirstClip(), &demo::SecondClip()}) {
    SCOPED_TRACE(clip->LoopLength().count());
    LiveStreamBody body(*clip, StreamPlan{.liveSince = kLive, .unpaced = true}, kLive);
    const std::size_t frames = clip->Frames().size();
    const Sent sent = Drive(body, kLive, 3 * 1024 * 1024);
    std::vector<demo::FlvTag> tags = Tags(sent.bytes);
    // With the leading tags gone, index i is frame i % frames of the clip.
    tags.erase(tags.begin(), tags.begin() + static_cast<long>(clip->LeadingTags().size()));
    ASSERT_GT(tags.size(), 2 * frames + 1) << "more than two loops";
    // Timestamps must rise per tag type; audio and video may interleave across types.
    std::map<std::uint8_t, std::uint32_t> last;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      SCOPED_TRACE(i);
      const demo::FlvTag& original = clip->Frames()[i % frames];
      const auto loop = static_cast<std::uint32_t>(i / frames);
      ASSERT_EQ(tags[i].data, original.data);
      ASSERT_EQ(tags[i].timestamp, original.timestamp + loop * clip->LoopLength().count());
      if (last.contains(tags[i].type)) {
        ASSERT_GT(tags[i].timestamp, last[tags[i].type]);
      }
      last[tags[i].type] = tags[i].timestamp;
    }
    // A loop's first tag comes one frame after the previous loop's last timestamp.
    std::uint32_t latest = 0;
    for (std::size_t i = 0; i < frames; ++i)
      latest = std::max(latest, tags[i].timestamp);
    // E.g. with FirstClip, a first tag at 0 would come at 15080, 23 ms after the last tag at
    // 15057.
    EXPECT_GT(tags[frames].timestamp, latest);
    EXPECT_LE(tags[frames].timestamp, latest + 40);
    EXPECT_FALSE(sent.ending.has_value()) << "a live stream does not end by itself";
  }
}

// A viewer 31500 ms in with restartTimestamps: the leading tags and the first key frame read 0,
// and later frames keep their clip distances from it.
TEST(LiveStreamBody, RestartedTimestampsBeginAtZeroAndKeepTheirDistances) {
  const TimePoint now = kLive + milliseconds(31500);
  LiveStreamBody body(demo::FirstClip(),
                      StreamPlan{.liveSince = kLive, .restartTimestamps = true, .unpaced = true},
                      now);
  const std::string bytes = Drive(body, now, 200'000).bytes;
  const std::vector<demo::FlvTag> tags = Tags(bytes);
  const std::size_t leading = demo::FirstClip().LeadingTags().size();
  ASSERT_GT(tags.size(), leading + 10);
  for (std::size_t i = 0; i <= leading; ++i)
    EXPECT_EQ(tags[i].timestamp, 0u) << i;
  EXPECT_TRUE(tags[leading].videoKeyFrame);
  // 31500 is 1340 into the third loop: the key frame at 1000 of the clip starts it.
  const auto frames = demo::FirstClip().Frames();
  // Finds the clip's key frame at 1000; a frame at clip time t must then arrive at t - 1000.
  const auto start =
      static_cast<std::size_t>(std::find_if(frames.begin(), frames.end(),
                                            [](const demo::FlvTag& tag) {
                                              return tag.videoKeyFrame && tag.timestamp == 1000;
                                            }) -
                               frames.begin());
  for (std::size_t i = leading; i < leading + 10; ++i)
    EXPECT_EQ(tags[i].timestamp, frames[start + i - leading].timestamp - 1000) << i;
}

// Each plan names a time for End, Reset or Stall; the body must stop with that kind at that time,
// on a tag boundary, and afterwards answer End.
TEST(LiveStreamBody, TheBodyEndsResetsOrStallsWhenItsPlanSays) {
  const TimePoint now = kLive + seconds(5);
  struct Case {
    const char* name;
    StreamPlan plan;
    BodyStep::Kind kind;
    TimePoint due;  // of the ending step
  };
  // When several are set, the earliest wins: reset at 500 before stall at 800 and end at 900. An
  // end already past still ends the body, due at that past time.
  const Case cases[] = {
      {"the broadcast ends",
       {.liveSince = kLive, .endAt = now + milliseconds(700)},
       BodyStep::Kind::End,
       now + milliseconds(700)},
      {"a reset",
       {.liveSince = kLive, .resetAt = now + milliseconds(300)},
       BodyStep::Kind::Reset,
       now + milliseconds(300)},
      {"a stall",
       {.liveSince = kLive, .stallAt = now + milliseconds(1200)},
       BodyStep::Kind::Stall,
       now + milliseconds(1200)},
      {"the earliest of them",
       {.liveSince = kLive,
        .endAt = now + milliseconds(900),
        .resetAt = now + milliseconds(500),
        .stallAt = now + milliseconds(800)},
       BodyStep::Kind::Reset,
       now + milliseconds(500)},
      {"a broadcast that ended before the viewer came",
       {.liveSince = kLive, .endAt = now - milliseconds(10)},
       BodyStep::Kind::End,
       now - milliseconds(10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveStreamBody body(demo::FirstClip(), c.plan, now);
    // maxBytes is set high so that the ending step, not the byte limit, stops Drive; the assert
    // below checks it.
    const Sent sent = Drive(body, now, 10 * 1024 * 1024);
    ASSERT_TRUE(sent.ending.has_value());
    EXPECT_EQ(sent.ending->kind, c.kind);
    EXPECT_EQ(sent.ending->due, c.due);
    for (std::size_t i = 1; i + 1 < sent.steps.size(); ++i)
      EXPECT_LE(sent.steps[i].due, c.due) << "nothing is due after the ending";
    const std::optional<demo::FlvFile> file = demo::ReadFlv(sent.bytes);
    ASSERT_TRUE(file.has_value()) << "the body stops after a whole tag";
    EXPECT_EQ(body.Next(now).kind, BodyStep::Kind::End) << "and has nothing more";
  }
}

// Two unpaced limits: a byte count, ending at the first tag that reaches it, and a broadcast time,
// ending with the last tag before it and no step waiting.
TEST(LiveStreamBody, AnUnpacedStreamEndsAfterItsBytesOrItsOwnTime) {
  {
    LiveStreamBody body(demo::FirstClip(),
                        StreamPlan{.liveSince = kLive, .unpaced = true, .endAfterBytes = 100'000},
                        kLive);
    const Sent sent = Drive(body, kLive, 10 * 1024 * 1024);
    ASSERT_TRUE(sent.ending.has_value());
    EXPECT_EQ(sent.ending->kind, BodyStep::Kind::End);
    const std::optional<demo::FlvFile> file = demo::ReadFlv(sent.bytes);
    ASSERT_TRUE(file.has_value());
    EXPECT_GE(sent.bytes.size(), 100'000u);
    // Without the last tag the total was still short of 100000, so no tag beyond the one that
    // crossed it was sent.
    EXPECT_LT(sent.bytes.size() - file->tags.back().bytes.size(), 100'000u)
        << "it ends at the first tag boundary past the bytes";
    EXPECT_EQ(body.BytesSent(), sent.bytes.size());
  }
  {
    LiveStreamBody body(
        demo::FirstClip(),
        StreamPlan{.liveSince = kLive, .unpaced = true, .endAfter = milliseconds(20'000)}, kLive);
    const Sent sent = Drive(body, kLive, 10 * 1024 * 1024);
    ASSERT_TRUE(sent.ending.has_value());
    EXPECT_EQ(sent.ending->kind, BodyStep::Kind::End);
    for (const BodyStep& step : sent.steps)
      EXPECT_LE(step.due, kLive) << "nothing waits for its time";
    const std::vector<demo::FlvTag> tags = Tags(sent.bytes);
    ASSERT_FALSE(tags.empty());
    EXPECT_LT(tags.back().timestamp, 20'000u);
    EXPECT_GE(tags.back().timestamp, 20'000u - 100) << "it ends at its own time, not before";
  }
}

// What ffmpeg says decoding the file: its messages (none when the stream is sound) and the
// number of video frames it decoded.
struct Decoded {
  // ran means ffprobe started, exited 0 and printed something; otherwise videoFrames stays -1 and
  // messages empty.
  bool ran = false;
  std::string messages;
  long videoFrames = -1;
};

// sh merges ffprobe's errors into the output, so the last line is the frame count and every line
// before it is a message.
Decoded Decode(const std::filesystem::path& file) {
  Decoded decoded;
  // The messages go to standard error: the shell hands them to the output, before the count.
  const support::ProgramRun run = support::RunFromPath(
      {"sh", "-c",
       "ffprobe -v error -select_streams v -count_frames -show_entries stream=nb_read_frames "
       "-of default=noprint_wrappers=1:nokey=1 \"$0\" 2>&1",
       file.string()});
  decoded.ran = run.started && run.exitStatus == 0 && !run.output.empty();
  if (!decoded.ran) return decoded;
  // Searching from size - 2 skips the newline ending the count; output is non-empty here, so at
  // worst size - 2 wraps to npos and the whole output is searched.
  const std::size_t lastLine = run.output.rfind('\n', run.output.size() - 2);
  const std::size_t countAt = lastLine == std::string::npos ? 0 : lastLine + 1;
  decoded.videoFrames = std::atol(run.output.substr(countAt).c_str());
  decoded.messages = run.output.substr(0, countAt);
  return decoded;
}

// At 2 and 8 Mbit/s for 10 s, the byte total must match the rate within 1%, and ffprobe must
// decode every picture tag without a message.
TEST(LiveStreamBody, ABitRateIsCarriedByFillerThatAProberDecodesPast) {
  for (const std::uint64_t bitRate : {std::uint64_t{2'000'000}, std::uint64_t{8'000'000}}) {
    SCOPED_TRACE(bitRate);
    LiveStreamBody body(demo::FirstClip(),
                        StreamPlan{.liveSince = kLive,
                                   .unpaced = true,
                                   .bitRate = bitRate,
                                   .endAfter = milliseconds(10'000)},
                        kLive);
    const Sent sent = Drive(body, kLive, 64 * 1024 * 1024);
    ASSERT_TRUE(sent.ending.has_value());
    // Ten seconds at the bit rate, give or take the last frame's share.
    const double expected = static_cast<double>(bitRate) / 8 * 10;
    EXPECT_NEAR(static_cast<double>(sent.bytes.size()), expected, expected * 0.01);
    const std::vector<demo::FlvTag> tags = Tags(sent.bytes);
    // Sequence headers are configuration, not pictures, so they stay out of the count compared
    // with ffprobe's.
    const long videoTags = std::count_if(tags.begin(), tags.end(), [](const demo::FlvTag& tag) {
      return tag.type == 9 && !tag.sequenceHeader;
    });

    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / ("padded-" + std::to_string(bitRate) + ".flv");
    std::ofstream(file, std::ios::binary) << sent.bytes;
    const Decoded decoded = Decode(file);
    std::filesystem::remove(file);
    ASSERT_TRUE(decoded.ran) << "ffprobe is installed by scripts/install-deps.sh";
    EXPECT_EQ(decoded.messages, "") << "the filler is no error to a decoder";
    EXPECT_EQ(decoded.videoFrames, videoTags) << "every padded frame decodes";
  }
}

// A file of the header and the one tag.
std::string FileOf(const std::string& tag) {
  // A 13-byte header with header size 9 and the PreviousTagSize 0.
  return std::string("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13) + tag;
}

// PaddedVideoTag appends one filler unit of the size asked, nothing when that is too small for a
// unit, and no more than the length field and the 24-bit tag size hold.
TEST(FillerPadding, AFrameGrowsByThePaddingAskedForAsFarAsATagCanHold) {
  const std::string frame = FileOf(demo::MakeFlvTag(9, 40, std::string("\x27\x01\0\0\0pic", 8)));
  const std::optional<demo::FlvFile> original = demo::ReadFlv(frame);
  ASSERT_TRUE(original.has_value());
  const demo::FlvTag& tag = original->tags.at(0);
  struct Case {
    std::size_t lengthSize;
    std::size_t padding;
    std::size_t grown;  // how many bytes the data grew by
  };
  // With 4-byte lengths the smallest unit is 6 bytes (length, type byte, stop byte), so 5 adds
  // nothing; 2-byte lengths cap it at 65535 + 2 = 65537, 1-byte at 255 + 1 = 256, and the 24-bit
  // data size at 0xFFFFFF minus the frame's 8 bytes.
  const Case cases[] = {
      {4, 0, 0}, {4, 5, 0},           {4, 6, 6},     {4, 1000, 1000},
      {2, 4, 4}, {2, 70'000, 65'537}, {1, 300, 256}, {4, 20'000'000, 0xFFFFFF - 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lengthSize) + " " + std::to_string(c.padding));
    const std::string padded = demo::PaddedVideoTag(tag, 80, c.lengthSize, c.padding);
    const std::string file = FileOf(padded);
    const std::optional<demo::FlvFile> read = demo::ReadFlv(file);
    ASSERT_TRUE(read.has_value()) << "still one whole tag";
    ASSERT_EQ(read->tags.size(), 1u);
    const demo::FlvTag& out = read->tags[0];
    EXPECT_EQ(out.timestamp, 80u);
    EXPECT_EQ(out.data.substr(0, tag.data.size()), tag.data) << "the frame's own data first";
    ASSERT_EQ(out.data.size() - tag.data.size(), c.grown);
    if (c.grown == 0) continue;
    // One filler unit: its length, the unit type 12, 0xFF bytes and the stop bit.
    const std::string_view unit = out.data.substr(tag.data.size());
    std::size_t length = 0;
    for (std::size_t i = 0; i < c.lengthSize; ++i)
      length = length << 8 | static_cast<unsigned char>(unit[i]);
    EXPECT_EQ(length, unit.size() - c.lengthSize);
    // 0x0C is a header byte with nal_ref_idc 0 and the unit type in its low five bits.
    EXPECT_EQ(unit[c.lengthSize], 0x0C);
    EXPECT_EQ(unit.find_first_not_of('\xFF', c.lengthSize + 1), unit.size() - 1);
    EXPECT_EQ(static_cast<unsigned char>(unit.back()), 0x80);
  }
}

}  // namespace
}  // namespace quillane
