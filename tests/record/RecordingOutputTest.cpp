// A recording's files: one, or a segment at a time. Every file stands alone (the FLV header, its
// own metadata from the stream's latest, the current decoder configurations, then a key frame at
// time 0), a segment ends at the first key frame past its length or size (audio alone: at the
// next tag) and where a configuration changes, video that comes back begins a part of its own,
// each file's metadata is filled in when it closes (its duration, its size and where its key
// frames are), and the parts of a run share one name of their own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <latch>
#include <set>
#include <thread>

#include "record/FlvFormat.h"
#include "record/FlvReader.h"
#include "record/RecordingOutput.h"
#include "support/SyntheticFlv.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;

struct FileTag {
  std::uint8_t type;
  std::uint32_t timestamp;
  std::string data;
  std::uint64_t position;
};

struct RecordedFile {
  std::string bytes;
  std::vector<FileTag> tags;
  std::optional<std::vector<amf0::Property>> metadata;
  std::vector<double> keyTimes;
  std::vector<double> keyPositions;

  double Number(const std::string& name) const {
    if (!metadata) return -1;
    for (const amf0::Property& p : *metadata) {
      if (p.name == name) return std::get<double>(p.value);
    }
    return -1;
  }
};

// The numbers of the strict array that follows the property `name` in AMF0 `data`.
std::vector<double> StrictArray(std::string_view data, const std::string& name) {
  std::string key;
  key += static_cast<char>(name.size() >> 8);
  key += static_cast<char>(name.size());
  key += name;
  key += '\x0A';
  const std::size_t at = data.find(key);
  std::vector<double> numbers;
  if (at == std::string_view::npos) return numbers;
  std::size_t p = at + key.size();
  const std::uint32_t count = flv::ReadUint32(data, p);
  p += 4;
  for (std::uint32_t i = 0; i < count; ++i, p += 9) {
    std::uint64_t bits = 0;
    for (int b = 1; b <= 8; ++b)
      bits = bits << 8 | static_cast<unsigned char>(data[p + b]);
    numbers.push_back(std::bit_cast<double>(bits));
  }
  return numbers;
}

RecordedFile ReadBack(const fs::path& path) {
  RecordedFile file;
  std::ifstream in(path, std::ios::binary);
  file.bytes.assign(std::istreambuf_iterator<char>(in), {});
  std::uint64_t position = flv::kFileHeaderSize + 4;
  FlvReader reader(
      [](std::string_view) { return true; },
      [&](const FlvTag& tag) {
        file.tags.push_back({tag.type, tag.timestamp, std::string(tag.data), position});
        position += tag.bytes.size();
        return true;
      });
  EXPECT_TRUE(reader.Feed(file.bytes));
  EXPECT_EQ(reader.Pending(), 0u) << path;
  if (!file.tags.empty() && file.tags[0].type == 18) {
    file.metadata = amf0::ReadMetaData(file.tags[0].data);
    file.keyTimes = StrictArray(file.tags[0].data, "times");
    file.keyPositions = StrictArray(file.tags[0].data, "filepositions");
  }
  return file;
}

// A stream's onMetaData of one number.
std::string MetaData(const std::string& name, double value) {
  std::string data("\x02\x00\x0AonMetaData\x08\x00\x00\x00\x01", 18);
  data += static_cast<char>(name.size() >> 8);
  data += static_cast<char>(name.size());
  data += name;
  data += '\x00';
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int shift = 56; shift >= 0; shift -= 8)
    data += static_cast<char>(bits >> shift);
  data += std::string("\x00\x00\x09", 3);
  return data;
}

JoinedTag Metadata(const std::string& data) {
  JoinedTag tag;
  tag.type = 18;
  tag.data = data;
  tag.metadata = true;
  return tag;
}

JoinedTag Config(std::uint8_t type, const std::string& data, std::int64_t time) {
  JoinedTag tag;
  tag.type = type;
  tag.time = time;
  tag.data = data;
  tag.sequenceHeader = true;
  return tag;
}

class RecordingOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = support::TestFolder("recording_output_");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  OutputPlan Plan(std::optional<std::chrono::milliseconds> segmentTime,
                  std::optional<std::uint64_t> segmentSize = std::nullopt) {
    OutputPlan plan;
    plan.nameTemplate = (dir_ / "{room}.flv").string();
    plan.room = "100100";
    plan.quality = "hd";
    plan.segmentTime = segmentTime;
    plan.segmentSize = segmentSize;
    return plan;
  }

  // Video every 40 ms from `from` to `to`, a key frame each `keyEvery` frames counted from
  // `firstIndex`, and audio 10 ms after each video frame; with `video` false, audio alone every
  // 40 ms.
  static void Frames(RecordingOutput& output, std::int64_t from, std::int64_t to, int keyEvery,
                     bool video = true, int firstIndex = 0) {
    int index = firstIndex;
    for (std::int64_t time = from; time < to; time += 40, ++index) {
      if (video) {
        const bool key = index % keyEvery == 0;
        const std::string data = support::AvcFrame(key, "v" + std::to_string(time));
        JoinedTag tag;
        tag.type = 9;
        tag.time = time;
        tag.data = data;
        tag.keyFrame = key;
        ASSERT_TRUE(output.WriteTag(tag));
      }
      const std::string audio = support::AacFrame("a" + std::to_string(time));
      JoinedTag tag;
      tag.type = 8;
      tag.time = video ? time + 10 : time;
      tag.data = audio;
      ASSERT_TRUE(output.WriteTag(tag));
    }
  }

  // Every file stands alone: metadata, configurations at 0, then a key frame at 0.
  static void ExpectStandsAlone(const RecordedFile& file, const std::string& videoConfig) {
    ASSERT_GE(file.tags.size(), 4u);
    EXPECT_EQ(file.bytes.substr(0, 13), support::FlvHeader());
    EXPECT_EQ(file.tags[0].type, 18);
    ASSERT_TRUE(file.metadata.has_value());
    EXPECT_EQ(file.tags[1].data, support::AacSequenceHeader("\x12\x10"));
    EXPECT_EQ(file.tags[2].data, support::AvcSequenceHeader(videoConfig));
    EXPECT_EQ(file.tags[3].type, 9);
    EXPECT_TRUE(flv::IsVideoKeyFrame(file.tags[3].data));
    EXPECT_EQ(file.tags[3].timestamp, 0u);
  }

  // The metadata's key frames are the file's key frame tags, by time and position; its size is
  // the file's and its duration runs to one frame past the last.
  static void ExpectMetadataMatches(const RecordedFile& file) {
    std::vector<double> times;
    std::vector<double> positions;
    std::uint32_t last = 0;
    for (const FileTag& tag : file.tags) {
      if (tag.type == 9 && flv::IsVideoKeyFrame(tag.data) && !flv::IsSequenceHeader(9, tag.data)) {
        times.push_back(tag.timestamp / 1000.0);
        positions.push_back(static_cast<double>(tag.position));
      }
      if (tag.type == 8 || tag.type == 9) last = std::max(last, tag.timestamp);
    }
    EXPECT_EQ(file.keyTimes, times);
    EXPECT_EQ(file.keyPositions, positions);
    EXPECT_EQ(file.Number("filesize"), static_cast<double>(file.bytes.size()));
    EXPECT_DOUBLE_EQ(file.Number("duration"), (last + 40) / 1000.0);
  }

  fs::path dir_;
};

TEST_F(RecordingOutputTest, OneFileWithItsLengthFilledIn) {
  RecordingOutput output(Plan(std::nullopt));
  ASSERT_TRUE(output.Good()) << output.Error();
  const std::string meta = support::OnMetaData();
  JoinedTag streamMeta;
  streamMeta.type = 18;
  streamMeta.data = meta;
  streamMeta.metadata = true;
  ASSERT_TRUE(output.WriteTag(streamMeta));
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("640"), 0)));
  ASSERT_TRUE(output.WriteTag(Config(8, support::AacSequenceHeader("\x12\x10"), 0)));
  Frames(output, 0, 3000, 25);
  EXPECT_TRUE(output.Finish());
  EXPECT_TRUE(output.Good());
  ASSERT_EQ(output.FinishedFiles(), std::vector<fs::path>{dir_ / "100100.flv"});
  const RecordedFile file = ReadBack(dir_ / "100100.flv");
  ASSERT_EQ(file.tags.size(), 1u + 2 + 75 * 2) << "the stream's metadata is the file's own";
  ExpectStandsAlone(file, "640");
  ExpectMetadataMatches(file);
  EXPECT_EQ(file.keyTimes, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(output.Bytes(), file.bytes.size());
}

TEST_F(RecordingOutputTest, SegmentsByTimeEndAtTheFirstKeyFramePastTheLength) {
  RecordingOutput output(Plan(std::chrono::milliseconds(1000)));
  ASSERT_TRUE(output.WriteTag(Config(8, support::AacSequenceHeader("\x12\x10"), 0)));
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("640"), 0)));
  Frames(output, 0, 3500, 10);  // key frames every 400 ms
  output.Finish();
  // Key frames at 0, 400, 800, 1200, ...: segments begin at 0, 1200, 2400.
  const std::vector<fs::path> expected = {dir_ / "100100-001.flv", dir_ / "100100-002.flv",
                                          dir_ / "100100-003.flv"};
  ASSERT_EQ(output.FinishedFiles(), expected);
  std::uint64_t total = 0;
  std::size_t frames = 0;
  for (const fs::path& path : expected) {
    SCOPED_TRACE(path);
    const RecordedFile file = ReadBack(path);
    ExpectStandsAlone(file, "640");
    ExpectMetadataMatches(file);
    total += file.bytes.size();
    frames += file.tags.size() - 3;
  }
  EXPECT_EQ(frames, 88u * 2) << "every frame in one of them";
  EXPECT_EQ(output.Bytes(), total);
  // Audio 10 ms after video: the last frame of the first segment is the audio at 1170 ms.
  EXPECT_DOUBLE_EQ(ReadBack(expected[0]).Number("duration"), 1.21);
  EXPECT_FALSE(fs::exists(dir_ / "100100-004.flv"));
}

TEST_F(RecordingOutputTest, SegmentsBySize) {
  RecordingOutput output(Plan(std::nullopt, 20'000));
  ASSERT_TRUE(output.WriteTag(Config(8, support::AacSequenceHeader("\x12\x10"), 0)));
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("640"), 0)));
  Frames(output, 0, 20000, 25);
  output.Finish();
  ASSERT_GE(output.FinishedFiles().size(), 2u);
  for (const fs::path& path : output.FinishedFiles()) {
    SCOPED_TRACE(path);
    const RecordedFile file = ReadBack(path);
    ExpectStandsAlone(file, "640");
    ExpectMetadataMatches(file);
    // Past the size it goes on to the next key frame: at most a second of frames more.
    EXPECT_LT(file.bytes.size(), 20'000u + 25 * 2 * 40);
  }
}

TEST_F(RecordingOutputTest, AChangedConfigurationBeginsASegment) {
  RecordingOutput output(Plan(std::chrono::milliseconds(60'000)));
  ASSERT_TRUE(output.WriteTag(Config(8, support::AacSequenceHeader("\x12\x10"), 0)));
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("640"), 0)));
  Frames(output, 0, 1000, 10);
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("1280"), 1000)));
  Frames(output, 1040, 2000, 10);
  output.Finish();
  ASSERT_EQ(output.FinishedFiles().size(), 2u);
  ExpectStandsAlone(ReadBack(output.FinishedFiles()[1]), "1280");
}

TEST_F(RecordingOutputTest, ANewAudioConfigurationBeginsASegmentAtTheNextKeyFrame) {
  RecordingOutput output(Plan(std::chrono::milliseconds(60'000)));
  ASSERT_TRUE(output.WriteTag(Config(8, support::AacSequenceHeader("\x12\x10"), 0)));
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("640"), 0)));
  Frames(output, 0, 1000, 10);  // key frames every 400 ms: the next one is at 1200
  ASSERT_TRUE(output.WriteTag(Config(8, support::AacSequenceHeader("\x11\x90"), 1000)));
  Frames(output, 1000, 2000, 10, true, 5);
  output.Finish();
  ASSERT_EQ(output.FinishedFiles().size(), 2u);
  const RecordedFile first = ReadBack(output.FinishedFiles()[0]);
  const RecordedFile second = ReadBack(output.FinishedFiles()[1]);
  // The first file carries the new configuration where it came, ahead of the audio that needs it.
  const auto changed = std::find_if(first.tags.begin() + 3, first.tags.end(), [](const FileTag& t) {
    return t.data == support::AacSequenceHeader("\x11\x90");
  });
  ASSERT_NE(changed, first.tags.end());
  EXPECT_EQ(changed->timestamp, 1000u);
  // The second begins at the key frame with the configurations of that moment.
  ASSERT_GE(second.tags.size(), 4u);
  EXPECT_EQ(second.tags[1].data, support::AacSequenceHeader("\x11\x90"));
  EXPECT_EQ(second.tags[2].data, support::AvcSequenceHeader("640"));
  EXPECT_EQ(second.tags[3].type, 9);
  EXPECT_TRUE(flv::IsVideoKeyFrame(second.tags[3].data));
  EXPECT_EQ(second.tags[3].timestamp, 0u);
  ExpectMetadataMatches(second);
}

// FLV keeps a tag's time in 32 bits that players read as signed: a file ends before its time
// passes 2^31 ms (24.8 days), at a key frame in its last hour or, failing one, at the limit. The
// next file is numbered, so it never replaces the first even when names may be replaced.
TEST_F(RecordingOutputTest, AFileEndsBeforeItsTimeOutgrowsTheFormat) {
  constexpr std::int64_t kLimit = (std::int64_t{1} << 31) - 1;
  OutputPlan plan = Plan(std::nullopt);
  plan.replace = true;
  RecordingOutput output(plan);
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("640"), 0)));
  auto video = [&](std::int64_t time, bool key) {
    JoinedTag tag;
    tag.type = 9;
    tag.time = time;
    const std::string data = support::AvcFrame(key, "v");
    tag.data = data;
    tag.keyFrame = key;
    return output.WriteTag(tag);
  };
  ASSERT_TRUE(video(0, true));
  ASSERT_TRUE(video(kLimit - 7'200'000, false));
  ASSERT_TRUE(video(kLimit - 1'800'000, false));
  ASSERT_TRUE(video(kLimit - 1'000'000, true));  // the second file begins here
  // No key frame comes: the third begins where the second's time would pass the limit.
  for (std::int64_t time = kLimit - 1'000'000 + 3'600'000; time < kLimit + 3'000'000'000;
       time += 3'600'000) {
    ASSERT_TRUE(video(time, false));
  }
  output.Finish();
  const std::vector<fs::path> expected = {dir_ / "100100.flv", dir_ / "100100-002.flv",
                                          dir_ / "100100-003.flv"};
  ASSERT_EQ(output.FinishedFiles(), expected);
  for (const fs::path& path : expected) {
    SCOPED_TRACE(path);
    const RecordedFile file = ReadBack(path);
    std::uint32_t last = 0;
    for (const FileTag& tag : file.tags) {
      EXPECT_GE(tag.timestamp, last) << "never back";
      EXPECT_LE(tag.timestamp, static_cast<std::uint32_t>(kLimit));
      last = tag.timestamp;
    }
  }
  EXPECT_EQ(ReadBack(expected[0]).tags.back().timestamp,
            static_cast<std::uint32_t>(kLimit - 1'800'000));
  const RecordedFile second = ReadBack(expected[1]);
  ASSERT_GE(second.tags.size(), 3u);
  EXPECT_TRUE(flv::IsVideoKeyFrame(second.tags[2].data));
  EXPECT_EQ(second.tags[2].timestamp, 0u);
}

TEST_F(RecordingOutputTest, AudioAloneIsCutAtTheNextTag) {
  RecordingOutput output(Plan(std::chrono::milliseconds(1000)));
  ASSERT_TRUE(output.WriteTag(Config(8, support::AacSequenceHeader("\x12\x10"), 0)));
  Frames(output, 0, 2500, 1, false);
  output.Finish();
  ASSERT_EQ(output.FinishedFiles().size(), 3u);
  const RecordedFile second = ReadBack(output.FinishedFiles()[1]);
  ASSERT_GE(second.tags.size(), 3u);
  EXPECT_EQ(second.tags[1].data, support::AacSequenceHeader("\x12\x10"));
  EXPECT_EQ(second.tags[2].timestamp, 0u);
  EXPECT_EQ(second.tags.size(), 2u + 25) << "one second of audio frames";
}

// The stream's metadata goes into the file's own wherever it came before the first frame, and a
// part opened after a new connection's metadata says what that one said.
TEST_F(RecordingOutputTest, EachPartCarriesTheStreamsLatestMetadata) {
  RecordingOutput output(Plan(std::chrono::milliseconds(60'000)));
  const std::string first = MetaData("width", 640);
  const std::string second = MetaData("width", 320);
  ASSERT_TRUE(output.WriteTag(Config(8, support::AacSequenceHeader("\x12\x10"), 0)));
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("640"), 0)));
  ASSERT_TRUE(output.WriteTag(Metadata(first)));  // after the configurations
  Frames(output, 0, 1000, 10);
  ASSERT_TRUE(output.WriteTag(Metadata(second)));  // a new connection's, with a new size
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("320"), 1000)));
  Frames(output, 1040, 2000, 10);
  output.Finish();
  ASSERT_EQ(output.FinishedFiles().size(), 2u);
  const RecordedFile one = ReadBack(output.FinishedFiles()[0]);
  const RecordedFile two = ReadBack(output.FinishedFiles()[1]);
  EXPECT_EQ(one.Number("width"), 640);
  EXPECT_EQ(two.Number("width"), 320);
  ExpectStandsAlone(two, "320");
  for (const RecordedFile* file : {&one, &two}) {
    EXPECT_EQ(std::count_if(file->tags.begin(), file->tags.end(),
                            [](const FileTag& tag) { return tag.type == 18; }),
              1)
        << "no script data mid-file";
  }
}

// When video stops the stream is audio alone: its parts are cut at the next tag past the limit,
// not left to grow; when video comes back it begins a part of its own at its key frame.
TEST_F(RecordingOutputTest, VideoThatStopsAndComesBackStillGivesPartsThatStandAlone) {
  RecordingOutput output(Plan(std::chrono::milliseconds(1000)));
  ASSERT_TRUE(output.WriteTag(Config(8, support::AacSequenceHeader("\x12\x10"), 0)));
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("640"), 0)));
  Frames(output, 0, 2000, 10);               // video and audio
  Frames(output, 2000, 9000, 1, false);      // audio alone for 7 s
  Frames(output, 9000, 11000, 10, true, 0);  // video again, from a key frame
  output.Finish();
  const std::vector<fs::path>& files = output.FinishedFiles();
  ASSERT_GE(files.size(), 8u);
  bool sawVideoAgain = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    const RecordedFile file = ReadBack(files[i]);
    std::uint32_t last = 0;
    bool firstVideo = true;
    for (std::size_t t = 3; t < file.tags.size(); ++t) {
      const FileTag& tag = file.tags[t];
      if (tag.type == 9 && firstVideo) {
        EXPECT_TRUE(flv::IsVideoKeyFrame(tag.data));
        EXPECT_EQ(tag.timestamp, 0u) << "its first picture begins it";
        firstVideo = false;
        sawVideoAgain = sawVideoAgain || i > 0;
      }
      last = std::max(last, tag.timestamp);
    }
    EXPECT_LT(last, 1000u + 3 * 1000) << "no part runs long past its limit";
  }
  EXPECT_TRUE(sawVideoAgain);
}

TEST_F(RecordingOutputTest, AnEndOfSequenceNeverBeginsAPart) {
  RecordingOutput output(Plan(std::chrono::milliseconds(1000)));
  ASSERT_TRUE(output.WriteTag(Config(8, support::AacSequenceHeader("\x12\x10"), 0)));
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("640"), 0)));
  const std::string end("\x17\x02\x00\x00\x00", 5);
  for (int loop = 0; loop < 4; ++loop) {
    // A loop of 0.8 s of a clip, ending with an end of sequence, its key frame every 0.4 s.
    Frames(output, loop * 800, loop * 800 + 800, 10);
    JoinedTag tag;
    tag.type = 9;
    tag.time = loop * 800 + 760;
    tag.data = end;
    tag.endOfSequence = true;
    ASSERT_TRUE(output.WriteTag(tag));
  }
  output.Finish();
  ASSERT_GE(output.FinishedFiles().size(), 2u);
  for (const fs::path& path : output.FinishedFiles()) {
    SCOPED_TRACE(path);
    const RecordedFile file = ReadBack(path);
    ExpectStandsAlone(file, "640");
    for (std::size_t t = 0; t < 4; ++t)
      EXPECT_NE(file.tags[t].data, end);
  }
}

// A run that finds its first name taken by an earlier run's parts takes " (2)" for all its
// parts, so that the two runs' parts do not mix.
TEST_F(RecordingOutputTest, ARunsPartsShareANameApartFromAnEarlierRuns) {
  std::ofstream(dir_ / "show-001.flv") << "an earlier run";
  std::ofstream(dir_ / "show-002.flv") << "an earlier run";
  OutputPlan plan = Plan(std::chrono::milliseconds(1000));
  plan.nameTemplate = (dir_ / "show.flv").string();
  RecordingOutput output(plan);
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("640"), 0)));
  Frames(output, 0, 3500, 10);
  output.Finish();
  EXPECT_EQ(output.FinishedFiles(),
            (std::vector<fs::path>{dir_ / "show (2)-001.flv", dir_ / "show (2)-002.flv",
                                   dir_ / "show (2)-003.flv"}));
  EXPECT_EQ(support::ReadWholeFile(dir_ / "show-002.flv"), "an earlier run");
}

TEST_F(RecordingOutputTest, AFileWithoutFramesIsNotKept) {
  RecordingOutput output(Plan(std::nullopt));
  ASSERT_TRUE(output.WriteTag(Config(9, support::AvcSequenceHeader("640"), 0)));
  EXPECT_FALSE(output.HasTags());
  EXPECT_FALSE(output.Finish());
  EXPECT_TRUE(output.Good());
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Rooms of one watch under a name that does not tell them apart, starting and finishing at the
// same moment: each recording gets a file of its own, none writes into another's and none
// replaces another's when it takes its name.
TEST_F(RecordingOutputTest, RecordingsStartingAtOnceUnderOneNameEachGetAFile) {
  constexpr int kRecordings = 8;
  OutputPlan plan = Plan(std::nullopt);
  plan.nameTemplate = (dir_ / "show.flv").string();
  std::vector<std::unique_ptr<RecordingOutput>> outputs(kRecordings);
  std::latch start(kRecordings);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRecordings; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      outputs[i] = std::make_unique<RecordingOutput>(plan);
      const std::string own = support::AvcFrame(true, "recording " + std::to_string(i));
      JoinedTag frame;
      frame.type = 9;
      frame.keyFrame = true;
      frame.data = own;
      for (frame.time = 0; frame.time < 400; frame.time += 40)
        outputs[i]->WriteTag(frame);
      outputs[i]->Finish();
    });
  }
  for (std::thread& thread : threads)
    thread.join();

  std::set<fs::path> files;
  for (int i = 0; i < kRecordings; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(outputs[i]->Good()) << outputs[i]->Error();
    ASSERT_EQ(outputs[i]->FinishedFiles().size(), 1u);
    const fs::path file = outputs[i]->FinishedFiles()[0];
    files.insert(file);
    const RecordedFile read = ReadBack(file);
    const std::string own = support::AvcFrame(true, "recording " + std::to_string(i));
    ASSERT_EQ(read.tags.size(), 1u + 10);
    for (std::size_t t = 1; t < read.tags.size(); ++t)
      EXPECT_EQ(read.tags[t].data, own);
  }
  EXPECT_EQ(files.size(), std::size_t{kRecordings});
}

}  // namespace
}  // namespace quillane
