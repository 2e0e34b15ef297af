// Reading FLV as it arrives: whole units only, wherever the pieces of the stream are cut, the
// timestamps with their extended byte, and what is refused (not FLV, a tag too large to hold).

#include <gtest/gtest.h>

#include <vector>

#include "record/FlvFormat.h"
#include "record/FlvReader.h"
#include "support/SyntheticFlv.h"

namespace quillane {
namespace {

using support::FlvHeader;
using support::FlvTagBytes;

// A stream: its script tag, then video and audio tags 40 ms apart from `start`.
std::string Stream(std::uint32_t start, int tags) {
  std::string stream = FlvHeader() + FlvTagBytes(18, 0, support::OnMetaData());
  for (int i = 0; i < tags; ++i) {
    // Payloads grow by one byte and cycle through letters, so no two tags are alike. A unit handed
    // on twice, dropped or out of order shows up in the comparisons.
    const std::string payload(100 + i, static_cast<char>('a' + i % 26));
    stream +=
        FlvTagBytes(i % 2 == 0 ? 9 : 8, start + static_cast<std::uint32_t>(i) * 40,
                    i % 2 == 0 ? support::AvcFrame(i == 0, payload) : support::AacFrame(payload));
  }
  return stream;
}

// This collects the header, each tag's whole bytes, its data and its timestamp. It also keeps the
// reader's final problem and the largest Pending() seen after any Feed.
struct Collected {
  std::string header;
  std::vector<std::string> units;
  std::vector<std::string> data;
  std::vector<std::uint32_t> timestamps;
  FlvProblem problem = FlvProblem::None;
  std::size_t mostPending = 0;
};

// Reads `stream` fed in pieces of `piece` bytes.
Collected Read(const std::string& stream, std::size_t piece) {
  Collected collected;
  FlvReader reader(
      [&](std::string_view bytes) {
        collected.header = bytes;
        return true;
      },
      [&](const FlvTag& tag) {
        collected.units.emplace_back(tag.bytes);
        collected.data.emplace_back(tag.data);
        collected.timestamps.push_back(tag.timestamp);
        return true;
      });
  bool ok = true;
  // Reading stops once Feed returns false. substr clamps the last piece to whatever remains.
  for (std::size_t at = 0; at < stream.size() && ok; at += piece) {
    ok = reader.Feed(std::string_view(stream).substr(at, piece));
    collected.mostPending = std::max(collected.mostPending, reader.Pending());
  }
  collected.problem = reader.Problem();
  return collected;
}

TEST(FlvReader, WholeUnitsWhateverThePieces) {
  const std::string stream = Stream(1000, 20);
  const Collected whole = Read(stream, stream.size());
  // That is 21 units: the script tag and 20 media tags.
  ASSERT_EQ(whole.units.size(), 21u);
  EXPECT_EQ(whole.header, FlvHeader());
  std::string joined = whole.header;
  for (const std::string& unit : whole.units)
    joined += unit;
  // The header and the units joined give back every byte of the stream, so no byte is dropped or
  // handed on twice.
  EXPECT_EQ(joined, stream);
  EXPECT_EQ(whole.data[0], support::OnMetaData());
  EXPECT_EQ(whole.mostPending, 0u) << "a stream of whole units is never copied";
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{11}, std::size_t{4096}}) {
    SCOPED_TRACE(piece);
    const Collected split = Read(stream, piece);
    EXPECT_EQ(split.header, whole.header);
    EXPECT_EQ(split.units, whole.units);
    EXPECT_EQ(split.data, whole.data);
    EXPECT_EQ(split.timestamps, whole.timestamps);
    // The largest payload is 119 bytes. A limit of 140 leaves room for one tag's framing, but not
    // for two tags held at once.
    EXPECT_LT(split.mostPending, 140u) << "at most one unit is held";
  }
}

TEST(FlvReader, ATagCutShortIsNotHandedOn) {
  const std::string stream = Stream(0, 3);
  // The last tag loses its final 5 bytes and is never handed on. Input that simply ends there is
  // not a problem, only unfinished.
  const Collected cut = Read(stream.substr(0, stream.size() - 5), 7);
  EXPECT_EQ(cut.units.size(), 3u) << "the script tag and two whole tags";
  EXPECT_EQ(cut.problem, FlvProblem::None);
}

TEST(FlvReader, TimestampsUseTheExtendedByte) {
  const std::string stream =
      FlvHeader() + FlvTagBytes(9, 0x01020304, "abcde") + FlvTagBytes(8, 0x00FFFFFF, "abcde");
  // The timestamp is the three low bytes plus the extended byte as its top 8 bits. 0x01020304
  // needs the extended byte, while 0x00FFFFFF is the largest value without it. Pieces of 2 bytes
  // split these fields.
  const Collected collected = Read(stream, 2);
  EXPECT_EQ(collected.timestamps, (std::vector<std::uint32_t>{0x01020304, 0x00FFFFFF}));
}

// Each case is fed one byte at a time and then in 4096-byte pieces. The refusal must come from the
// first bytes that show it, before the announced tag is gathered. In the oversized case, the small
// tag before it is still handed on.
TEST(FlvReader, WhatCannotBeReadIsRefusedAtOnce) {
  std::string tooLarge = FlvHeader() + FlvTagBytes(9, 0, "x");
  tooLarge += std::string("\x09\x80\x00\x01", 4);  // announces 8 MiB and one byte
  const struct {
    const char* name;
    std::string stream;
    FlvProblem problem;
    std::size_t units;
  } cases[] = {
      {"an HTML page", "<html><body>not found</body></html>", FlvProblem::NotFlv, 0},
      {"a wrong first byte", "GIF89a", FlvProblem::NotFlv, 0},
      {"a header of another size",
       std::string("FLV\x01\x05\x00\x00\x00\x0A", 9) + std::string(8, '\0'), FlvProblem::NotFlv, 0},
      {"a tag larger than the limit", tooLarge, FlvProblem::TagTooLarge, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
      SCOPED_TRACE(piece);
      const Collected collected = Read(c.stream, piece);
      EXPECT_EQ(collected.problem, c.problem);
      EXPECT_EQ(collected.units.size(), c.units);
      EXPECT_LT(collected.mostPending, 16u) << "nothing large is held for a refused stream";
    }
  }
}

TEST(FlvReader, ASinkThatSaysStopEndsTheReading) {
  const std::string stream = Stream(0, 10);
  int tags = 0;
  // The tag sink asks to stop on its third call.
  FlvReader reader([](std::string_view) { return true; },
                   [&](const FlvTag&) { return ++tags < 3; });
  EXPECT_FALSE(reader.Feed(stream));
  EXPECT_EQ(tags, 3);
  // Stopping at the sink's request returns false from Feed, but it is not recorded as a problem.
  EXPECT_EQ(reader.Problem(), FlvProblem::None);
}

TEST(FlvFormat, WhatTheFirstBytesOfATagSay) {
  const struct {
    const char* name;
    std::uint8_t type;
    std::string data;
    bool keyFrame;
    bool sequenceHeader;
  } cases[] = {
      {"AVC key frame", 9, support::AvcFrame(true, "k"), true, false},
      {"AVC inter frame", 9, support::AvcFrame(false, "i"), false, false},
      {"AVC configuration", 9, support::AvcSequenceHeader("cfg"), true, true},
      {"HEVC configuration", 9, std::string("\x1C\x00\x00\x00\x00", 5), true, true},
      {"extended-header sequence start", 9, std::string("\x90hvc1", 5), true, true},
      {"extended-header coded frames", 9, std::string("\x91hvc1", 5), true, false},
      {"AAC configuration", 8, support::AacSequenceHeader("\x12\x10"), false, true},
      {"AAC frame", 8, support::AacFrame("f"), false, false},
      {"MP3 audio", 8, std::string("\x2F\x00", 2), false, false},
      {"an empty video tag", 9, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only video tags are asked whether they are key frames. Sequence headers are checked for both
    // types, and a video configuration also counts as a key frame.
    if (c.type == 9) {
      EXPECT_EQ(flv::IsVideoKeyFrame(c.data), c.keyFrame);
    }
    EXPECT_EQ(flv::IsSequenceHeader(c.type, c.data), c.sequenceHeader);
  }
}

}  // namespace
}  // namespace quillane
