// The real program records, in parts of 10 s, rooms of the local site whose streams misbehave in
// time or in bytes: a start inside a group of pictures, audio ahead of video, a video tag a
// little early now and then, a long gap in the audio alone, a clock that jumps an hour and back,
// video that stops while audio goes on, script data before the metadata, metadata after the
// configurations, an end of sequence at each loop, a corrupt tag size, and H.265. Every part
// stands alone and decodes without a word, per track its time never goes back, the parts add up
// to the stream the site sent, and at the end audio and video are as far apart as the source had
// them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>

#include "BroadcastClip.h"
#include "FlvTags.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::int64_t kFrame = 40;  // the clips' video frame, ms

struct Case {
  const char* name;
  const char* room;
  demo::RoomScript script;
  std::int64_t audioAhead = 0;  // how far the source's audio stands after its video, ms
  bool ffmpegReadsIt = true;    // FLV's legacy H.265 is read by no ffmpeg of Debian 12
  bool bytesLost = false;       // a broken connection loses what the site sent past the break
};

std::vector<Case> Cases() {
  auto script = [](demo::RoomScript s) {
    s.offlineAfter = seconds(36);
    return s;
  };
  return {
      {"a start inside a group of pictures", "badgop", script({.startInsideGop = true})},
      {"audio 300 ms ahead of video", "badahead", script({.audioShift = milliseconds(300)}), 300},
      {"a video tag 1 ms early every 50 frames", "badearly", script({.earlyVideoEvery = 50})},
      {"12 s without audio", "badaudiogap",
       script({.audioGap = demo::TimeSpan{seconds(5), seconds(12)}})},
      {"the clock jumps an hour ahead, then back to 0", "badclock",
       script({.clockJumpAt = seconds(8), .clockRestartAt = seconds(18)})},
      {"video stops for 15 s while audio goes on", "badnopicture",
       script({.videoPause = demo::TimeSpan{seconds(6), seconds(15)}})},
      {"|RtmpSampleAccess before onMetaData", "badaccess", script({.sampleAccess = true})},
      {"onMetaData after the configurations", "badmetalate",
       script({.metadata = demo::MetadataPlace::AfterHeaders})},
      {"an end of sequence at each loop", "badeos", script({.endOfSequenceEachLoop = true})},
      {"a corrupt tag size 11 s into each connection", "badsize",
       script({.wrongTagSizeAt = seconds(11)}), 0, true, true},
      {"H.265 (codec 12)", "badhevc", script({.hevc = true}), 0, false},
  };
}

struct Part {
  fs::path path;
  std::string bytes;
  std::vector<demo::FlvTag> tags;  // views into bytes
};

// Where the last few tags of a track stand in the clip: the time, within a loop, of the clip
// frame whose bytes the last one carries; nullopt when the bytes are not the clip's, or are in
// it more than once.
std::optional<std::int64_t> ClipTime(const demo::BroadcastClip& clip,
                                     const std::vector<const demo::FlvTag*>& track) {
  constexpr std::size_t kMatched = 8;
  if (track.size() < kMatched) return std::nullopt;
  std::vector<const demo::FlvTag*> frames;
  for (const demo::FlvTag& tag : clip.Frames()) {
    if (tag.type == track.back()->type) frames.push_back(&tag);
  }
  std::optional<std::int64_t> found;
  for (std::size_t end = 0; end < frames.size(); ++end) {
    bool same = true;
    for (std::size_t k = 0; k < kMatched && same; ++k) {
      const demo::FlvTag& fileTag = *track[track.size() - 1 - k];
      const demo::FlvTag& clipTag = *frames[(end + frames.size() - k) % frames.size()];
      same = fileTag.data == clipTag.data;
    }
    if (!same) continue;
    if (found) return std::nullopt;
    found = frames[end]->timestamp;
  }
  return found;
}

class RecordMisbehavingStreams : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    dir_ = support::TestFolder("record_misbehaving_");
    fs::create_directories(dir_);
  }
  void TearDown() override {
    site().ResetRoomScripts();
    fs::remove_all(dir_);
    LocalSiteTest::TearDown();
  }

  std::vector<Part> Parts(const std::string& room) {
    std::vector<Part> parts;
    for (const auto& entry : fs::directory_iterator(dir_ / room))
      parts.push_back({entry.path(), support::ReadWholeFile(entry.path()), {}});
    std::sort(parts.begin(), parts.end(),
              [](const Part& a, const Part& b) { return a.path < b.path; });
    for (Part& part : parts) {
      if (auto flv = demo::ReadFlv(part.bytes)) part.tags = std::move(flv->tags);
    }
    return parts;
  }

  void Check(const Case& c) {
    const std::vector<Part> parts = Parts(c.room);
    ASSERT_GE(parts.size(), 3u);
    double spans = 0;
    std::vector<const demo::FlvTag*> lastPart[2];
    for (const Part& part : parts) {
      SCOPED_TRACE(part.path.filename().string());
      ASSERT_EQ(part.path.extension(), ".flv") << "no .part left";
      ASSERT_FALSE(part.tags.empty()) << "whole FLV";
      std::map<int, std::uint32_t> last;
      const demo::FlvTag* firstVideo = nullptr;
      std::uint32_t end = 0;
      for (const demo::FlvTag& tag : part.tags) {
        if (tag.type != 8 && tag.type != 9) continue;
        auto [at, fresh] = last.emplace(tag.type, tag.timestamp);
        EXPECT_GE(tag.timestamp, at->second) << "track " << int{tag.type} << " goes back";
        at->second = tag.timestamp;
        if (tag.sequenceHeader || tag.endOfSequence) continue;
        end = std::max(end, tag.timestamp);
        if (tag.type == 9 && firstVideo == nullptr) firstVideo = &tag;
      }
      if (firstVideo != nullptr) {
        EXPECT_TRUE(firstVideo->videoKeyFrame) << "its first picture is a key frame";
        EXPECT_EQ(firstVideo->timestamp, 0u);
      }
      spans += static_cast<double>(end + kFrame) / 1000.0;
      if (c.ffmpegReadsIt) {
        EXPECT_EQ(support::DecodeErrors(part.path), "");
        const support::Probe probe = support::ProbePackets(part.path);
        ASSERT_TRUE(probe.ran);
        std::map<std::string, double> probed;
        for (const support::ProbedPacket& packet : probe.packets) {
          auto [at, fresh] = probed.emplace(packet.kind, packet.time);
          EXPECT_GE(packet.time, at->second) << packet.kind << " goes back for the prober";
          at->second = packet.time;
        }
      }
      if (&part == &parts.back()) {
        for (const demo::FlvTag& tag : part.tags) {
          if ((tag.type == 8 || tag.type == 9) && !tag.sequenceHeader && !tag.endOfSequence) {
            lastPart[tag.type == 9].push_back(&tag);
          }
        }
      }
    }
    const double sent = static_cast<double>(site().StreamTimeSent(c.room).count()) / 1000.0;
    EXPECT_GT(sent, 25.0);
    // A part cut at a key frame keeps the audio that came before it, which a source with its
    // audio ahead stamps that far past the cut.
    const double overlap =
        static_cast<double>(parts.size()) * static_cast<double>(c.audioAhead) / 1000.0;
    if (c.bytesLost) {
      EXPECT_LE(spans, sent + 1.0);
      EXPECT_GT(spans, 25.0);
    } else {
      EXPECT_NEAR(spans, sent + overlap, 1.0) << "the parts add up to what the site sent";
    }

    // At the end, audio stands after video as far as it did in the source.
    const demo::BroadcastClip& clip = c.script.hevc ? demo::HevcClip() : demo::FirstClip();
    const auto audio = ClipTime(clip, lastPart[0]);
    const auto video = ClipTime(clip, lastPart[1]);
    ASSERT_TRUE(audio && video) << "the last frames are found in the clip";
    const std::int64_t loop = clip.LoopLength().count();
    const std::int64_t inFile = static_cast<std::int64_t>(lastPart[0].back()->timestamp) -
                                static_cast<std::int64_t>(lastPart[1].back()->timestamp);
    std::int64_t drift = (inFile - (*audio - *video) - c.audioAhead) % loop;
    if (drift > loop / 2) drift -= loop;
    if (drift < -loop / 2) drift += loop;
    EXPECT_LE(std::abs(drift), kFrame) << "audio against video in the file, against the source";
  }

  fs::path dir_;
};

TEST_F(RecordMisbehavingStreams, EachGivesPartsThatStandAloneWithTracksInStep) {
  const std::vector<Case> cases = Cases();
  for (const Case& c : cases)
    site().ScriptRoom(c.room, c.script);
  // All at once, each as the real program: the rooms are live for 36 s.
  std::vector<support::ProgramRun> runs(cases.size());
  std::vector<std::thread> recordings;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    recordings.emplace_back([&, i] {
      runs[i] = support::RunFromPath(
          {QUILLANE_CLI_PROGRAM, "--site", site().Origin(), "--ca-file", site().CaFile(), "record",
           cases[i].room, "-o", (dir_ / "{room}" / "{room}.flv").string(), "--segment-time", "10"},
          true);
    });
  }
  for (std::thread& recording : recordings)
    recording.join();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(runs[i].exitStatus, 0) << runs[i].output;
    EXPECT_NE(runs[i].output.find("the room went offline"), std::string::npos) << runs[i].output;
    if (cases[i].bytesLost) {
      EXPECT_NE(runs[i].output.find("the stream's bytes are broken at byte "), std::string::npos)
          << runs[i].output;
    }
    Check(cases[i]);
  }
}

}  // namespace
}  // namespace quillane
