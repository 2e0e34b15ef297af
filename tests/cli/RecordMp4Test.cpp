// Recordings made into MP4 as each part closes, from the demo site's real stream, read by the
// real prober and played by a real player; and FLV files repaired from the console.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DemoClip.h"
#include "FastRoomTest.h"
#include "cli/RunCli.h"
#include "support/LocalSite.h"
#include "support/Mp4Boxes.h"
#include "support/Prober.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// Tests the console's MP4 output: a served room recorded in 10-second parts with --mp4, and FLV
// files mended by the repair command. TracksOf gathers per-track packet counts and latest
// presentation times through the prober, so each MP4 can be compared with the FLV it was made
// from. Names lists a folder sorted, so a test can compare its whole contents at once. Every test
// runs the CLI through the fixture's Run and then checks dir_, out_ and err_.
struct Tracks {
  std::size_t video = 0;
  std::size_t audio = 0;
  double lastVideo = 0;  // the latest presentation time of each
  double lastAudio = 0;
};

// Packets of any kind other than video or audio are not counted. The latest time is kept with max
// rather than taken from the last packet, since presentation times need not rise packet by packet.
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

// Directory iteration order is unspecified, so sorting makes the comparison with a fixed list hold
// on any filesystem.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using RecordMp4 = FastRoomTest;

TEST_F(RecordMp4, EachPartBecomesAnMp4WithTheFlvsFramesAndTiming) {
  ServeFastRoom("mp4keep");
  ASSERT_EQ(Run({"record", "mp4keep", "-o", (dir_ / "{room}.flv").string(), "--no-retry",
                 "--segment-time", "10", "--mp4", "--keep-flv"}),
            0)
      << err_;
  // With --segment-time 10 the stream makes exactly four parts, numbered 001 to 004. The "00"
  // prefix only fits single-digit part numbers.
  for (int part = 1; part <= 4; ++part) {
    const std::string name = "mp4keep-00" + std::to_string(part);
    SCOPED_TRACE(name);
    const fs::path flv = dir_ / (name + ".flv");
    const fs::path mp4 = dir_ / (name + ".mp4");
    ASSERT_TRUE(fs::exists(flv));
    ASSERT_TRUE(fs::exists(mp4)) << err_;
    EXPECT_NE(err_.find("MP4 made: " + mp4.string()), std::string::npos) << err_;
    // The index before the samples: a player reading from the start finds it at once.
    const std::vector<std::string> boxes = support::TopLevelBoxes(mp4);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    // Comparing the positions of the two boxes checks that moov comes before mdat in the file.
    EXPECT_LT(moov, mdat);
    const Tracks fromFlv = TracksOf(flv);
    const Tracks fromMp4 = TracksOf(mp4);
    ASSERT_GT(fromFlv.video, 0u);
    // Equal counts per track mean the conversion neither dropped nor added frames.
    EXPECT_EQ(fromMp4.video, fromFlv.video);
    EXPECT_EQ(fromMp4.audio, fromFlv.audio);
    // Audio and video as far apart at the end as in the FLV.
    EXPECT_NEAR(fromMp4.lastAudio - fromMp4.lastVideo, fromFlv.lastAudio - fromFlv.lastVideo,
                0.002);
    EXPECT_EQ(support::DecodeErrors(mp4), "");
  }
  // The absence of a fifth part shows the recording ended after four.
  EXPECT_FALSE(fs::exists(dir_ / "mp4keep-005.flv"));
  // A real player plays one through.
  const support::ProgramRun played =
      support::RunFromPath({"mpv", "--no-config", "--untimed", "--vo=null", "--ao=null",
                            (dir_ / "mp4keep-002.mp4").string()},
                           true);
  // started is false when mpv cannot be found, which is a separate failure from a non-zero exit.
  EXPECT_TRUE(played.started) << "mpv is installed by scripts/install-deps.sh";
  EXPECT_EQ(played.exitStatus, 0) << played.output;
}

TEST_F(RecordMp4, WithoutKeepingOnlyTheMp4sAreLeft) {
  ServeFastRoom("mp4only");
  ASSERT_EQ(Run({"record", "mp4only", "-o", (dir_ / "{room}.flv").string(), "--no-retry",
                 "--segment-time", "10", "--mp4"}),
            0)
      << err_;
  // Without --keep-flv each FLV is removed once its MP4 is made, and no .part file is left behind
  // either.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"mp4only-001.mp4", "mp4only-002.mp4",
                                                   "mp4only-003.mp4", "mp4only-004.mp4"}))
      << err_;
}

TEST_F(RecordMp4, RepairWritesAMendedFileAndSaysWhatWasMended) {
  // The clip with 3000 bytes of noise after its first 200000 bytes' whole tags.
  const std::string_view clip = demo::DemoClip();
  // The 3000 noise bytes go in at offset 200000, between whole tags, so the damage sits in exactly
  // one place.
  std::string broken(clip.substr(0, 200'000));
  broken += std::string(3000, '\x5A');
  broken += clip.substr(200'000);
  const fs::path input = dir_ / "broken.flv";
  std::ofstream(input, std::ios::binary).write(broken.data(), std::streamsize(broken.size()));

  ASSERT_EQ(Run({"repair", input.string(), "--mp4"}), 0) << err_;

  // Only the path of the mended file goes to stdout, named after the input's stem plus
  // ".repaired.mp4".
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
  // Exit 2 means at least one file failed, yet every file is still tried. The page fails, the
  // whole clip is written as is, and the missing path fails.
  EXPECT_EQ(Run({"repair", page.string(), whole.string(), (dir_ / "missing.flv").string()}), 2);
  EXPECT_NE(
      err_.find("cannot repair " + page.string() + ": " + page.string() + " is not an FLV file"),
      std::string::npos)
      << err_;
  EXPECT_NE(err_.find("repaired " + whole.string() + ": nothing to mend"), std::string::npos)
      << err_;
  EXPECT_NE(err_.find("cannot repair " + (dir_ / "missing.flv").string()), std::string::npos);
  // Without --mp4 the mended copy stays an FLV. Only the file that succeeded is listed on stdout.
  EXPECT_EQ(out_, (dir_ / "whole.repaired.flv").string() + "\n");
}

}  // namespace
}  // namespace quillane
