// The files a recording makes from the demo site's real stream: segments by length and by size,
// each standing alone from a key frame at 0; each file's own metadata (its duration as a prober
// reads it, its key frames where their tags are); and a file cut by SIGKILL still plays.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "FastRoomTest.h"
#include "FlvTags.h"
#include "cli/RunCli.h"
#include "record/Amf0.h"
#include "record/FlvFormat.h"
#include "support/LocalSite.h"
#include "support/Prober.h"
#include "support/TestFiles.h"

extern char** environ;

namespace quillane {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// The numbers of the strict array that follows the property `name` in AMF0 `data`.
std::vector<double> StrictArray(std::string_view data, const std::string& name) {
  std::string key;
  key += static_cast<char>(name.size() >> 8);
  key += static_cast<char>(name.size());
  key += name;
  key += '\x0A';
  std::vector<double> numbers;
  const std::size_t at = data.find(key);
  if (at == std::string_view::npos) return numbers;
  std::size_t p = at + key.size();
  const std::uint32_t count = flv::ReadUint32(data, p);
  p += 4;
  for (std::uint32_t i = 0; i < count && p + 9 <= data.size(); ++i, p += 9) {
    std::uint64_t bits = 0;
    for (int b = 1; b <= 8; ++b)
      bits = bits << 8 | static_cast<unsigned char>(data[p + b]);
    numbers.push_back(std::bit_cast<double>(bits));
  }
  return numbers;
}

double MetadataNumber(std::string_view data, const std::string& name) {
  const auto properties = amf0::ReadMetaData(data);
  if (!properties) return -1;
  for (const amf0::Property& property : *properties) {
    if (property.name == name) return std::get<double>(property.value);
  }
  return -1;
}

// From the first packet's start to the last packet's end, by the prober's own reading.
double PacketSpan(const support::Probe& probe) {
  double first = 1e9;
  double last = 0;
  for (const support::ProbedPacket& packet : probe.packets) {
    first = std::min(first, packet.time);
    last = std::max(last, packet.time);
  }
  return probe.packets.empty() ? 0 : last - first;
}

class RecordFiles : public FastRoomTest {
 protected:
  // Every file stands alone: the FLV header, script data, the configurations, then a video key
  // frame at 0 that the prober also reads as a key frame at 0.
  static void ExpectStandsAlone(const fs::path& file) {
    SCOPED_TRACE(file);
    const std::string bytes = support::ReadWholeFile(file);
    const auto flv = demo::ReadFlv(bytes);
    ASSERT_TRUE(flv.has_value()) << "whole tags only";
    ASSERT_GE(flv->tags.size(), 4u);
    EXPECT_EQ(flv->tags[0].type, 18);
    EXPECT_TRUE(flv->tags[1].sequenceHeader);
    EXPECT_TRUE(flv->tags[2].sequenceHeader);
    const demo::FlvTag* firstFrame = nullptr;
    for (const demo::FlvTag& tag : flv->tags) {
      if (tag.type == 9 && !tag.sequenceHeader) {
        firstFrame = &tag;
        break;
      }
    }
    ASSERT_NE(firstFrame, nullptr);
    EXPECT_TRUE(firstFrame->videoKeyFrame);
    EXPECT_EQ(firstFrame->timestamp, 0u);
    const support::Probe probe = support::ProbePackets(file);
    ASSERT_TRUE(probe.ran);
    for (const support::ProbedPacket& packet : probe.packets) {
      if (packet.kind != "video") continue;
      EXPECT_TRUE(packet.key);
      EXPECT_EQ(packet.time, 0.0);
      break;
    }
  }

  // The metadata's duration is the packets' span as the prober reads it, its key frames are the
  // key frame tags, by time and by position.
  static void ExpectMetadataOfTheFile(const fs::path& file) {
    SCOPED_TRACE(file);
    const std::string bytes = support::ReadWholeFile(file);
    const auto flv = demo::ReadFlv(bytes);
    ASSERT_TRUE(flv.has_value());
    const std::string_view metadata = flv->tags[0].data;
    std::vector<double> times;
    std::vector<double> positions;
    for (const demo::FlvTag& tag : flv->tags) {
      if (!tag.videoKeyFrame) continue;
      times.push_back(tag.timestamp / 1000.0);
      positions.push_back(static_cast<double>(tag.bytes.data() - bytes.data()));
    }
    EXPECT_EQ(StrictArray(metadata, "times"), times);
    EXPECT_EQ(StrictArray(metadata, "filepositions"), positions);
    EXPECT_EQ(MetadataNumber(metadata, "filesize"), static_cast<double>(bytes.size()));
    const support::Probe probe = support::ProbePackets(file);
    EXPECT_NEAR(probe.duration, MetadataNumber(metadata, "duration"), 0.001)
        << "the prober reads the file's own duration";
    EXPECT_NEAR(probe.duration, PacketSpan(probe), 0.2);
  }
};

TEST_F(RecordFiles, SegmentsByLengthEachStandAlone) {
  ServeFastRoom("seglength");
  EXPECT_EQ(Run({"record", "seglength", "-o", (dir_ / "{room}.flv").string(), "--no-retry",
                 "--segment-time", "10"}),
            0)
      << err_;
  double total = 0;
  for (int part = 1; part <= 4; ++part) {
    const fs::path file = dir_ / ("seglength-00" + std::to_string(part) + ".flv");
    ASSERT_TRUE(fs::exists(file)) << file;
    ExpectStandsAlone(file);
    ExpectMetadataOfTheFile(file);
    total += support::ProbeFile(file).duration;
  }
  EXPECT_FALSE(fs::exists(dir_ / "seglength-005.flv"));
  EXPECT_NEAR(total, 35.0, 1.0) << "the segments add up to the whole";
}

TEST_F(RecordFiles, SegmentsBySizeEachStandAlone) {
  ServeFastRoom("segsize");
  EXPECT_EQ(Run({"record", "segsize", "-o", (dir_ / "{room}-{part}.flv").string(), "--no-retry",
                 "--segment-size", "200K"}),
            0)
      << err_;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir_))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 3u);
  double total = 0;
  for (const fs::path& file : files) {
    ExpectStandsAlone(file);
    total += support::ProbeFile(file).duration;
    if (file != files.back()) {
      // Past the size a segment goes on only to the next key frame: one second of the clip.
      EXPECT_GE(fs::file_size(file), 200u * 1024) << file;
      EXPECT_LT(fs::file_size(file), 200u * 1024 + 150'000) << file;
    }
  }
  EXPECT_NEAR(total, 35.0, 1.0);
}

TEST_F(RecordFiles, OneFileWithItsLengthInIt) {
  ServeFastRoom("whole");
  EXPECT_EQ(Run({"record", "whole", "-o", (dir_ / "whole.flv").string(), "--no-retry"}), 0) << err_;
  ExpectStandsAlone(dir_ / "whole.flv");
  ExpectMetadataOfTheFile(dir_ / "whole.flv");
  EXPECT_NEAR(support::ProbeFile(dir_ / "whole.flv").duration, 35.0, 0.5);
}

// The real program killed at once: no chance to finish the file, which plays all the same.
TEST_F(RecordFiles, AFileCutBySigkillStillPlays) {
  const fs::path file = dir_ / "killed.flv";
  std::vector<std::string> args = {QUILLANE_CLI_PROGRAM, "--site", site().Origin(), "--ca-file",
                                   site().CaFile(),      "record", "100100",        "-o",
                                   file.string()};
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  const fs::path part = file.string() + ".part";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::error_code error;
  while (std::chrono::steady_clock::now() < deadline &&
         !(fs::exists(part, error) && fs::file_size(part, error) > 150'000)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(fs::exists(part)) << "nothing finished it";
  const support::Probe probe = support::ProbePackets(part);
  ASSERT_TRUE(probe.ran);
  EXPECT_EQ(probe.format, "flv");
  EXPECT_GT(probe.packets.size(), 50u);
}

}  // namespace
}  // namespace quillane
