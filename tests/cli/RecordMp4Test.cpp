// Recordings made into MP4 as each part closes, from the demo site's real stream, read by the
// real prober and played by a real player; and FLV files repaired from the console.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DemoClip.h"
#include "cli/RunCli.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// The top-level boxes of an MP4 file, in order, read here from their headers.
std::vector<std::string> TopLevelBoxes(const fs::path& file) {
  const std::string bytes = support::ReadWholeFile(file);
  std::vector<std::string> boxes;
  std::uint64_t at = 0;
  while (at + 8 <= bytes.size()) {
    std::uint64_t size = 0;
    for (int i = 0; i < 4; ++i)
      size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
    boxes.push_back(bytes.substr(at + 4, 4));
    if (size == 1 && at + 16 <= bytes.size()) {
      size = 0;
      for (int i = 8; i < 16; ++i)
        size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

struct Tracks {
  std::size_t video = 0;
  std::size_t audio = 0;
  double lastVideo = 0;  // the latest presentation time of each
  double lastAudio = 0;
};

Tracks TracksOf(const fs::path& file) {
  Tracks tracks;
  for (const support::ProbedPacket& packet : support::ProbePackets(file).packets) {
    if (packet.kind == "video") {
      ++tracks.video;
      tracks.lastVideo = std::max(tracks.lastVideo, packet.shown);
    } else if (packet.kind == "audio") {
      ++tracks.audio;
      tracks.lastAudio = std::max(tracks.lastAudio, packet.shown);
    }
  }
  return tracks;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class RecordMp4 : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    dir_ = support::TestFolder("record_mp4_");
    fs::create_directories(dir_);
  }
  void TearDown() override {
    site().ResetRoomScripts();
    fs::remove_all(dir_);
    LocalSiteTest::TearDown();
  }

  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--site", site().Origin(), "--ca-file", site().CaFile()});
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    out_ = out.str();
    err_ = err.str();
    return status;
  }

  // The room streams 35 s of the clip's time as fast as it can, then ends.
  void ServeFastRoom(const std::string& room) {
    demo::RoomScript script;
    script.unpaced = true;
    script.endAfter = seconds(35);
    site().ScriptRoom(room, script);
  }

  fs::path dir_;
  std::string out_;
  std::string err_;
};

TEST_F(RecordMp4, EachPartBecomesAnMp4WithTheFlvsFramesAndTiming) {
  ServeFastRoom("mp4keep");
  ASSERT_EQ(Run({"record", "mp4keep", "-o", (dir_ / "{room}.flv").string(), "--no-retry",
                 "--segment-time", "10", "--mp4", "--keep-flv"}),
            0)
      << err_;
  for (int part = 1; part <= 4; ++part) {
    const std::string name = "mp4keep-00" + std::to_string(part);
    SCOPED_TRACE(name);
    const fs::path flv = dir_ / (name + ".flv");
    const fs::path mp4 = dir_ / (name + ".mp4");
    ASSERT_TRUE(fs::exists(flv));
    ASSERT_TRUE(fs::exists(mp4)) << err_;
    EXPECT_NE(err_.find("MP4 made: " + mp4.string()), std::string::npos) << err_;
    // The index before the samples: a player reading from the start finds it at once.
    const std::vector<std::string> boxes = TopLevelBoxes(mp4);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat);
    const Tracks fromFlv = TracksOf(flv);
    const Tracks fromMp4 = TracksOf(mp4);
    ASSERT_GT(fromFlv.video, 0u);
    EXPECT_EQ(fromMp4.video, fromFlv.video);
    EXPECT_EQ(fromMp4.audio, fromFlv.audio);
    // Audio and video as far apart at the end as in the FLV.
    EXPECT_NEAR(fromMp4.lastAudio - fromMp4.lastVideo, fromFlv.lastAudio - fromFlv.lastVideo,
                0.002);
    EXPECT_EQ(support::DecodeErrors(mp4), "");
  }
  EXPECT_FALSE(fs::exists(dir_ / "mp4keep-005.flv"));
  // A real player plays one through.
  const support::ProgramRun played =
      support::RunFromPath({"mpv", "--no-config", "--untimed", "--vo=null", "--ao=null",
                            (dir_ / "mp4keep-002.mp4").string()},
                           true);
  EXPECT_TRUE(played.started) << "mpv is installed by scripts/install-deps.sh";
  EXPECT_EQ(played.exitStatus, 0) << played.output;
}

TEST_F(RecordMp4, WithoutKeepingOnlyTheMp4sAreLeft) {
  ServeFastRoom("mp4only");
  ASSERT_EQ(Run({"record", "mp4only", "-o", (dir_ / "{room}.flv").string(), "--no-retry",
                 "--segment-time", "10", "--mp4"}),
            0)
      << err_;
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"mp4only-001.mp4", "mp4only-002.mp4",
                                                   "mp4only-003.mp4", "mp4only-004.mp4"}))
      << err_;
}

TEST_F(RecordMp4, RepairWritesAMendedFileAndSaysWhatWasMended) {
  // The clip with 3000 bytes of noise after its first 200000 bytes' whole tags.
  const std::string_view clip = demo::DemoClip();
  std::string broken(clip.substr(0, 200'000));
  broken += std::string(3000, '\x5A');
  broken += clip.substr(200'000);
  const fs::path input = dir_ / "broken.flv";
  std::ofstream(input, std::ios::binary).write(broken.data(), std::streamsize(broken.size()));

  ASSERT_EQ(Run({"repair", input.string(), "--mp4"}), 0) << err_;

  EXPECT_EQ(out_, (dir_ / "broken.repaired.mp4").string() + "\n");
  EXPECT_NE(err_.find("unreadable bytes passed over in 1 place"), std::string::npos) << err_;
  EXPECT_EQ(support::ReadWholeFile(input), broken) << "the file repaired is never changed";
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"broken.flv", "broken.repaired.mp4"}));
  EXPECT_EQ(support::DecodeErrors(dir_ / "broken.repaired.mp4"), "");
}

TEST_F(RecordMp4, RepairOfWhatIsNoFlvFailsWithAReasonAndGoesOnToTheNext) {
  const fs::path page = dir_ / "page.flv";
  std::ofstream(page) << "<html></html>";
  const fs::path whole = dir_ / "whole.flv";
  std::ofstream(whole, std::ios::binary)
      .write(demo::DemoClip().data(), std::streamsize(demo::DemoClip().size()));
  EXPECT_EQ(Run({"repair", page.string(), whole.string(), (dir_ / "missing.flv").string()}), 2);
  EXPECT_NE(
      err_.find("cannot repair " + page.string() + ": " + page.string() + " is not an FLV file"),
      std::string::npos)
      << err_;
  EXPECT_NE(err_.find("repaired " + whole.string() + ": nothing to mend"), std::string::npos)
      << err_;
  EXPECT_NE(err_.find("cannot repair " + (dir_ / "missing.flv").string()), std::string::npos);
  EXPECT_EQ(out_, (dir_ / "whole.repaired.flv").string() + "\n");
}

}  // namespace
}  // namespace quillane
