// One continuous stream from many connections: the file header and the script data once, a
// repeated decoder configuration dropped, a changed one kept in its place, time running on, and
// the data bytes of every tag as they arrived.

#include <gtest/gtest.h>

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
              EXPECT_EQ(header, FlvHeader());
              ++written_.headers;
              return true;
            },
            [this](const JoinedTag& tag) {
              written_.types.push_back(tag.type);
              written_.times.push_back(tag.time);
              written_.data.emplace_back(tag.data);
              written_.keyFrames.push_back(tag.keyFrame);
              return true;
            }) {}

  void Connect(const std::string& stream, std::size_t piece = 7) {
    flv_.BeginConnection();
    for (std::size_t at = 0; at < stream.size(); at += piece)
      ASSERT_TRUE(flv_.Feed(std::string_view(stream).substr(at, piece)));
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
  ASSERT_EQ(w.types.size(), first + 4) << "no header, script data or repeated configuration";
  EXPECT_EQ(w.data[first], support::AvcFrame(true, "b0"));
  EXPECT_EQ(w.data[first + 1], support::AacFrame("b0"));
  // Video was at 80, audio at 85: the file goes on one frame after the later of them, the new
  // connection's audio 5 ms after its video, as it was sent.
  EXPECT_EQ(std::vector<std::int64_t>(w.times.begin() + first, w.times.end()),
            (std::vector<std::int64_t>{125, 130, 165, 170}));
}

TEST(ContinuousFlv, AChangedConfigurationIsWrittenBeforeTheFramesItConfigures) {
  Joiner joiner;
  joiner.Connect(Connection(0, "640x360", 2, "a"));
  const std::size_t first = joiner.written_.types.size();
  joiner.Connect(Connection(0, "1280x720", 2, "b"));
  const Written& w = joiner.written_;
  ASSERT_EQ(w.types.size(), first + 5);
  EXPECT_EQ(w.data[first], support::AvcSequenceHeader("1280x720"));
  EXPECT_EQ(w.data[first + 1], support::AvcFrame(true, "b0"));
  EXPECT_EQ(joiner.flv_.VideoSequenceHeader(), support::AvcSequenceHeader("1280x720"));
  EXPECT_LE(w.times[first], w.times[first + 1]);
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
  ASSERT_EQ(w.types.size(), first + 2) << "no script data from either later connection";
  EXPECT_EQ(w.times[first], 85) << "one frame after the first connection's last audio, at 45";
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
