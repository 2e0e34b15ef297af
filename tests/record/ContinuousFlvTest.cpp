// One continuous stream from many connections: the file header once, each connection's first
// onMetaData wherever it comes and no other script data, video from a key frame on (and at the
// very start audio from it too), a repeated decoder configuration dropped, a changed one kept in
// its place, time running on, and the data bytes of every tag as they arrived.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "record/ContinuousFlv.h"
#include "support/SyntheticFlv.h"

namespace quillane {
namespace {

using support::FlvHeader;
using support::FlvTagBytes;

struct Written {
  int headers = 0;
  std::vector<std::uint8_t> types;
  std::vector<std::int64_t> times;
  std::vector<std::string> data;
  std::vector<bool> keyFrames;
  std::vector<bool> metadata;
  std::vector<bool> ends;
};

// What a server sends on one connection: its header, metadata, configurations, then frames
// 40 ms apart from `start`, the first a key frame.
std::string Connection(std::uint32_t start, std::string_view videoConfig, int frames,
                       const std::string& tag) {
  std::string stream = FlvHeader() + FlvTagBytes(18, 0, support::OnMetaData()) +
                       FlvTagBytes(9, 0, support::AvcSequenceHeader(videoConfig)) +
                       FlvTagBytes(8, 0, support::AacSequenceHeader("\x12\x10"));
  for (int i = 0; i < frames; ++i) {
    const std::uint32_t time = start + static_cast<std::uint32_t>(i) * 40;
    stream += FlvTagBytes(9, time, support::AvcFrame(i == 0, tag + std::to_string(i)));
    stream += FlvTagBytes(8, time + 5, support::AacFrame(tag + std::to_string(i)));
  }
  return stream;
}

class Joiner {
 public:
  Joiner()
      : flv_(
            [this](std::string_view header) {
              EXPECT_EQ(header.substr(0, 4), FlvHeader().substr(0, 4));
              ++written_.headers;
              return true;
            },
            [this](const JoinedTag& tag) {
              written_.types.push_back(tag.type);
              written_.times.push_back(tag.time);
              written_.data.emplace_back(tag.data);
              written_.keyFrames.push_back(tag.keyFrame);
              written_.metadata.push_back(tag.metadata);
              written_.ends.push_back(tag.endOfSequence);
              return true;
            }) {}

  void Connect(const std::string& stream, std::size_t piece = 7) {
    flv_.BeginConnection();
    for (std::size_t at = 0; at < stream.size(); at += piece)
      ASSERT_TRUE(flv_.Feed(std::string_view(stream).substr(at, piece)));
  }
  // The data of what went out from `from` on.
  std::vector<std::string> DataFrom(std::size_t from) const {
    return {written_.data.begin() + static_cast<std::ptrdiff_t>(from), written_.data.end()};
  }

  ContinuousFlv flv_;
  Written written_;
};

TEST(ContinuousFlv, TheFirstConnectionGoesOutWhole) {
  Joiner joiner;
  joiner.Connect(Connection(70000, "640x360", 3, "a"));
  const Written& w = joiner.written_;
  EXPECT_EQ(w.headers, 1);
  EXPECT_EQ(w.types, (std::vector<std::uint8_t>{18, 9, 8, 9, 8, 9, 8, 9, 8}));
  EXPECT_EQ(w.data[0], support::OnMetaData());
  EXPECT_TRUE(w.metadata[0]);
  EXPECT_EQ(w.times, (std::vector<std::int64_t>{0, 0, 0, 0, 5, 40, 45, 80, 85}))
      << "the configurations at 0 wait for the first frame's time";
  EXPECT_EQ(w.keyFrames[3], true);
  EXPECT_EQ(w.keyFrames[1], false) << "a configuration is no frame";
  EXPECT_TRUE(joiner.flv_.ConnectionGaveFrames());
}

TEST(ContinuousFlv, ALaterConnectionAddsOnlyItsFrames) {
  Joiner joiner;
  joiner.Connect(Connection(0, "640x360", 3, "a"));
  const std::size_t first = joiner.written_.types.size();
  joiner.Connect(Connection(0, "640x360", 2, "b"), 1);
  const Written& w = joiner.written_;
  EXPECT_EQ(w.headers, 1);
  ASSERT_EQ(w.types.size(), first + 5) << "no header or repeated configuration";
  EXPECT_TRUE(w.metadata[first]) << "its own metadata, for the files to come";
  EXPECT_EQ(w.data[first + 1], support::AvcFrame(true, "b0"));
  EXPECT_EQ(w.data[first + 2], support::AacFrame("b0"));
  // Video was at 80, audio at 85: the file goes on one frame after the later of them, the new
  // connection's audio 5 ms after its video, as it was sent.
  EXPECT_EQ(std::vector<std::int64_t>(w.times.begin() + first + 1, w.times.end()),
            (std::vector<std::int64_t>{125, 130, 165, 170}));
}

TEST(ContinuousFlv, AChangedConfigurationIsWrittenBeforeTheFramesItConfigures) {
  Joiner joiner;
  joiner.Connect(Connection(0, "640x360", 2, "a"));
  const std::size_t first = joiner.written_.types.size();
  joiner.Connect(Connection(0, "1280x720", 2, "b"));
  const Written& w = joiner.written_;
  ASSERT_EQ(w.types.size(), first + 6);
  EXPECT_EQ(w.data[first + 1], support::AvcSequenceHeader("1280x720"));
  EXPECT_EQ(w.data[first + 2], support::AvcFrame(true, "b0"));
  EXPECT_EQ(joiner.flv_.VideoSequenceHeader(), support::AvcSequenceHeader("1280x720"));
  EXPECT_LE(w.times[first + 1], w.times[first + 2]);
}

// A configuration of the same size as the last (640x360 to 640x368) is another configuration.
TEST(ContinuousFlv, AConfigurationOfTheSameLengthIsComparedByItsBytes) {
  Joiner joiner;
  joiner.Connect(Connection(0, "640x360", 2, "a"));
  const std::size_t first = joiner.written_.types.size();
  joiner.Connect(Connection(0, "640x368", 2, "b"));
  joiner.Connect(Connection(0, "640x368", 2, "c"));
  const std::vector<std::string> after = joiner.DataFrom(first);
  EXPECT_EQ(std::count(after.begin(), after.end(), support::AvcSequenceHeader("640x368")), 1);
  EXPECT_EQ(after[1], support::AvcSequenceHeader("640x368"));
  EXPECT_EQ(joiner.flv_.Dropped().repeatedHeaders, 3u) << "two audio, one video";
}

TEST(ContinuousFlv, AConnectionThatBrokeBeforeItsFramesChangesNothing) {
  Joiner joiner;
  joiner.Connect(Connection(0, "640x360", 2, "a"));
  const std::size_t first = joiner.written_.types.size();
  const std::string stream = Connection(0, "640x360", 2, "x");
  joiner.Connect(stream.substr(0, 60));  // header, metadata and part of a configuration
  EXPECT_FALSE(joiner.flv_.ConnectionGaveFrames());
  joiner.Connect(Connection(0, "640x360", 1, "b"));
  const Written& w = joiner.written_;
  ASSERT_EQ(w.types.size(), first + 4) << "each later connection's metadata and its frames";
  EXPECT_TRUE(w.metadata[first]);
  EXPECT_TRUE(w.metadata[first + 1]);
  EXPECT_EQ(w.times[first + 2], 85) << "one frame after the first connection's last audio, at 45";
}

// Video that cannot be decoded without a key frame before it is left out: a connection that
// begins inside a group of pictures, and at the very start the audio before that key frame (both
// tracks begin together); audio stamped from the key frame on, though it came before it, is kept.
TEST(ContinuousFlv, VideoBeginsAtAKeyFrame) {
  Joiner joiner;
  const std::string first = FlvHeader() + FlvTagBytes(9, 0, support::AvcSequenceHeader("c")) +
                            FlvTagBytes(8, 0, support::AacSequenceHeader("a")) +
                            FlvTagBytes(9, 1000, support::AvcFrame(false, "inter1")) +
                            FlvTagBytes(8, 1003, support::AacFrame("early audio")) +
                            FlvTagBytes(9, 1040, support::AvcFrame(false, "inter2")) +
                            FlvTagBytes(8, 1090, support::AacFrame("audio ahead")) +
                            FlvTagBytes(9, 1080, support::AvcFrame(true, "key")) +
                            FlvTagBytes(8, 1070, support::AacFrame("late audio")) +
                            FlvTagBytes(8, 1113, support::AacFrame("audio")) +
                            FlvTagBytes(9, 1120, support::AvcFrame(false, "inter3"));
  joiner.Connect(first);
  const std::vector<std::string> data = joiner.DataFrom(2);
  EXPECT_EQ(data, (std::vector<std::string>{
                      support::AvcFrame(true, "key"), support::AacFrame("audio ahead"),
                      support::AacFrame("audio"), support::AvcFrame(false, "inter3")}));
  EXPECT_EQ(
      std::vector<std::int64_t>(joiner.written_.times.begin() + 2, joiner.written_.times.end()),
      (std::vector<std::int64_t>{0, 10, 33, 40}));

  // A later connection begins the same way at its own first key frame.
  const std::size_t before = joiner.written_.data.size();
  joiner.Connect(FlvHeader() + FlvTagBytes(9, 500, support::AvcFrame(false, "b inter")) +
                 FlvTagBytes(8, 505, support::AacFrame("b audio")) +
                 FlvTagBytes(9, 540, support::AvcFrame(true, "b key")) +
                 FlvTagBytes(9, 580, support::AvcFrame(false, "b inter2")));
  EXPECT_EQ(joiner.DataFrom(before),
            (std::vector<std::string>{support::AvcFrame(true, "b key"),
                                      support::AvcFrame(false, "b inter2")}));
  EXPECT_EQ(joiner.flv_.Dropped().beforeKeyFrame, 6u);
}

TEST(ContinuousFlv, AStreamWithoutVideoBeginsWithItsAudio) {
  const struct {
    const char* name;
    char flags;
    int frames;
    std::size_t expected;
  } cases[] = {
      {"the header says audio alone: at once", 0x04, 3, 3},
      {"the header says both, but none comes for a while: the held audio goes out", 0x05, 200, 200},
      {"the header says both, and a short while without video: still held", 0x05, 50, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Joiner joiner;
    std::string stream = FlvHeader();
    stream[4] = c.flags;
    for (int i = 0; i < c.frames; ++i) {
      stream += FlvTagBytes(8, static_cast<std::uint32_t>(5000 + i * 23),
                            support::AacFrame(std::to_string(i)));
    }
    joiner.Connect(stream);
    ASSERT_EQ(joiner.written_.data.size(), c.expected);
    if (c.expected > 0) {
      EXPECT_EQ(joiner.written_.data.front(), support::AacFrame("0"));
      EXPECT_EQ(joiner.written_.times.front(), 0);
    }
  }
}

TEST(ContinuousFlv, OnlyEachConnectionsFirstOnMetaDataGoesOut) {
  const std::string sampleAccess = std::string("\x02\x00\x11|RtmpSampleAccess\x01\x01\x01\x01", 24);
  const std::string lead =
      FlvHeader() + FlvTagBytes(18, 0, sampleAccess) +
      FlvTagBytes(9, 0, support::AvcSequenceHeader("c")) +
      FlvTagBytes(18, 0, support::OnMetaData()) + FlvTagBytes(18, 0, support::OnMetaData()) +
      FlvTagBytes(9, 0, support::AvcFrame(true, "k")) + FlvTagBytes(18, 40, support::OnMetaData());
  Joiner joiner;
  joiner.Connect(lead);
  joiner.Connect(lead);
  const Written& w = joiner.written_;
  EXPECT_EQ(std::count(w.metadata.begin(), w.metadata.end(), true), 2);
  EXPECT_EQ(std::count(w.types.begin(), w.types.end(), 18), 2) << "no other script data";
  EXPECT_EQ(joiner.flv_.Dropped().otherScriptData, 6u);
}

TEST(ContinuousFlv, AnEndOfSequenceIsMarkedAndNeverBeginsTheVideo) {
  const std::string end("\x17\x02\x00\x00\x00", 5);
  Joiner joiner;
  joiner.Connect(FlvHeader() + FlvTagBytes(9, 0, end) +
                 FlvTagBytes(9, 40, support::AvcFrame(true, "k")) + FlvTagBytes(9, 80, end));
  const Written& w = joiner.written_;
  ASSERT_EQ(w.data.size(), 2u);
  EXPECT_FALSE(w.ends[0]);
  EXPECT_TRUE(w.keyFrames[0]);
  EXPECT_TRUE(w.ends[1]);
  EXPECT_FALSE(w.keyFrames[1]) << "its frame type says key, but no picture begins there";
}

// One corrupt size field would turn the rest of the connection into garbage: the connection
// ends at it, its whole tags before it handed on, and says where.
TEST(ContinuousFlv, ABrokenStreamEndsTheConnectionWhereItBreaks) {
  std::string stream = FlvHeader() + FlvTagBytes(9, 0, support::AvcFrame(true, "k")) +
                       FlvTagBytes(8, 5, support::AacFrame("a"));
  const std::size_t sizeAt = stream.size() - 4;
  stream[sizeAt + 3] = static_cast<char>(stream[sizeAt + 3] + 1);
  stream += FlvTagBytes(9, 40, support::AvcFrame(false, "after"));
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, stream.size()}) {
    SCOPED_TRACE(piece);
    Joiner joiner;
    joiner.flv_.BeginConnection();
    bool fed = true;
    for (std::size_t at = 0; at < stream.size() && fed; at += piece)
      fed = joiner.flv_.Feed(std::string_view(stream).substr(at, piece));
    EXPECT_FALSE(fed);
    EXPECT_EQ(joiner.flv_.Problem(), FlvProblem::Broken);
    EXPECT_EQ(joiner.flv_.ProblemText(),
              "the stream's bytes are broken at byte " + std::to_string(sizeAt));
    EXPECT_EQ(joiner.written_.data, (std::vector<std::string>{support::AvcFrame(true, "k")}))
        << "the tag whose size is wrong is not handed on";
  }
}

TEST(ContinuousFlv, TagsOfUnknownKindsAreLeftOut) {
  Joiner joiner;
  joiner.Connect(FlvHeader() + FlvTagBytes(9, 0, support::AvcFrame(true, "k")) +
                 FlvTagBytes(15, 10, "what is this") + FlvTagBytes(8 | 0x20, 20, "encrypted") +
                 FlvTagBytes(8, 30, support::AacFrame("a")));
  EXPECT_EQ(joiner.written_.data,
            (std::vector<std::string>{support::AvcFrame(true, "k"), support::AacFrame("a")}));
}

TEST(ContinuousFlv, AStreamThatIsNotFlvIsRefused) {
  ContinuousFlv flv([](std::string_view) { return true; }, [](const JoinedTag&) { return true; });
  flv.BeginConnection();
  EXPECT_FALSE(flv.Feed("<html>"));
  EXPECT_EQ(flv.Problem(), FlvProblem::NotFlv);
  flv.BeginConnection();
  EXPECT_EQ(flv.Problem(), FlvProblem::None) << "each connection is judged on its own";
}

}  // namespace
}  // namespace quillane
