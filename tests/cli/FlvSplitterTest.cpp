// The FLV reading of a recording: whole units only, wherever the pieces of the stream are cut,
// the stream's own time from the tag timestamps, and a stream that is not FLV.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "cli/FlvSplitter.h"
#include "cli/StreamRecorder.h"

namespace quillane {
namespace {

// The 13 bytes a stream starts with: the FLV signature, version 1, flags for audio and video, a
// header size of 9, then a zero first previous-tag-size.
std::string Header() {
  return std::string("FLV\x01\x05\x00\x00\x00\x09", 9) + std::string(4, '\0');
}

// A tag of `type` at `timestamp` (the top byte in the extended field) with `size` data bytes.
std::string Tag(std::uint8_t type, std::uint32_t timestamp, std::size_t size) {
  // An 11-byte tag header, big-endian: type, 24-bit data size, the low 24 bits of the timestamp,
  // its top byte, a zero stream id; then the data and the 4-byte previous tag size, 11 + size (111
  // for 100 bytes).
  std::string tag;
  tag += static_cast<char>(type);
  tag += static_cast<char>(size >> 16);
  tag += static_cast<char>(size >> 8);
  tag += static_cast<char>(size);
  tag += static_cast<char>(timestamp >> 16);
  tag += static_cast<char>(timestamp >> 8);
  tag += static_cast<char>(timestamp);
  tag += static_cast<char>(timestamp >> 24);
  tag += std::string(3, '\0');  // stream id
  // The fill byte depends on the type ('j' for 9, 'i' for 8, 's' for 18), so tags of different
  // types differ in their data.
  tag += std::string(size, static_cast<char>('a' + type % 26));
  const std::size_t previous = 11 + size;
  tag += static_cast<char>(previous >> 24);
  tag += static_cast<char>(previous >> 16);
  tag += static_cast<char>(previous >> 8);
  tag += static_cast<char>(previous);
  return tag;
}

// A stream: its script tag, then audio and video tags 40 ms apart, starting at `start`.
std::string Stream(std::uint32_t start, int tags) {
  // Video at even i and audio at odd i, each 100 + i bytes long, so no two units have the same
  // length; the i-th tag is stamped start + 40·i.
  std::string stream = Header() + Tag(18, 0, 30);
  for (int i = 0; i < tags; ++i)
    stream += Tag(i % 2 == 0 ? 9 : 8, start + static_cast<std::uint32_t>(i) * 40, 100 + i);
  return stream;
}

// What the splitter's two callbacks were handed: the header bytes, and each tag's bytes and
// timestamp in order.
struct Collected {
  std::string header;
  std::vector<std::string> units;
  std::vector<std::uint32_t> timestamps;
};

// Splits `stream` fed in pieces of `piece` bytes.
Collected Split(const std::string& stream, std::size_t piece, bool* flv = nullptr) {
  Collected collected;
  FlvSplitter splitter(
      [&](std::string_view bytes) {
        collected.header = bytes;
        return true;
      },
      [&](const FlvTag& tag) {
        collected.units.emplace_back(tag.bytes);
        collected.timestamps.push_back(tag.timestamp);
        return true;
      });
  bool ok = true;
  // substr clamps, so the last piece may be shorter than `piece`; feeding stops once Feed returns
  // false.
  for (std::size_t at = 0; at < stream.size() && ok; at += piece)
    ok = splitter.Feed(std::string_view(stream).substr(at, piece));
  if (flv) *flv = !splitter.NotFlv();
  return collected;
}

TEST(FlvSplitter, WholeUnitsWhateverThePieces) {
  const std::string stream = Stream(1000, 20);
  const Collected whole = Split(stream, stream.size());
  // The script tag plus 20 tags; joined back onto the header they give the stream byte for byte,
  // so each unit carries its own trailing previous tag size.
  ASSERT_EQ(whole.units.size(), 21u);
  EXPECT_EQ(whole.header, Header());
  std::string joined = whole.header;
  for (const std::string& unit : whole.units)
    joined += unit;
  EXPECT_EQ(joined, stream);
  // The stream is 2548 bytes (58 for the header and script tag, 115·20 + 190 for the tags): 1, 3
  // and 11 cut inside headers and tags, while 4096 feeds it in one piece.
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{3}, std::size_t{11}, std::size_t{4096}}) {
    SCOPED_TRACE(piece);
    const Collected split = Split(stream, piece);
    EXPECT_EQ(split.header, whole.header);
    EXPECT_EQ(split.units, whole.units);
    EXPECT_EQ(split.timestamps, whole.timestamps);
  }
}

TEST(FlvSplitter, ATagCutShortIsNotHandedOn) {
  const std::string stream = Stream(0, 3);
  // Dropping 5 bytes leaves the last tag, 117 bytes long, without its previous size and one data
  // byte.
  const Collected cut = Split(stream.substr(0, stream.size() - 5), 7);
  EXPECT_EQ(cut.units.size(), 3u) << "the script tag and two whole tags";
}

TEST(FlvSplitter, TimestampsUseTheExtendedByte) {
  // 0x01020304 needs the extended byte for its 0x01; 0x00FFFFFF is the largest timestamp the
  // 24-bit field holds alone.
  const std::string stream = Header() + Tag(9, 0x01020304, 5) + Tag(8, 0x00FFFFFF, 5);
  const Collected collected = Split(stream, 2);
  EXPECT_EQ(collected.timestamps, (std::vector<std::uint32_t>{0x01020304, 0x00FFFFFF}));
}

TEST(FlvSplitter, WhatIsNotFlvIsRefused) {
  // Neither starts with a 9-byte FLV header: one lacks the signature, the other declares a size of
  // 10.
  const std::pair<const char*, std::string> cases[] = {
      {"an HTML page", "<html><body>not found</body></html>"},
      {"a header of another size",
       std::string("FLV\x01\x05\x00\x00\x00\x0A", 9) + std::string(8, '\0')},
  };
  for (const auto& [name, stream] : cases) {
    SCOPED_TRACE(name);
    bool flv = true;
    const Collected collected = Split(stream, 4, &flv);
    EXPECT_FALSE(flv);
    EXPECT_TRUE(collected.header.empty());
    EXPECT_TRUE(collected.units.empty());
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes in 50-byte pieces until Write stops returning Continue, then rewinds the temporary file
// and reads back what the recorder counts as written, trimmed to what fread returns.
std::string Record(const std::string& stream, std::optional<std::chrono::milliseconds> duration,
                   StreamWrite* last) {
  std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
  StreamRecorder recorder(file.get(), duration);
  *last = StreamWrite::Continue;
  for (std::size_t at = 0; at < stream.size() && *last == StreamWrite::Continue; at += 50)
    *last = recorder.Write(std::string_view(stream).substr(at, 50));
  std::fflush(file.get());
  std::rewind(file.get());
  std::string written(recorder.BytesWritten(), '\0');
  const std::size_t read = std::fread(written.data(), 1, written.size(), file.get());
  written.resize(read);
  return written;
}

TEST(StreamRecorder, StopsAtTheDurationOfTheStreamsOwnTime) {
  // 40 ms apart from 5000 ms: a second of stream time is the 25 tags below 6000 ms.
  const std::string stream = Stream(5000, 100);
  StreamWrite last{};
  // The tag at 6000 ms is a full 1000 ms past the first at 5000, so writing stops there; the last
  // kept is 5000 + 24·40 = 5960.
  const std::string written = Record(stream, std::chrono::milliseconds(1000), &last);
  EXPECT_EQ(last, StreamWrite::Stop);
  const Collected kept = Split(written, written.size());
  ASSERT_EQ(kept.units.size(), 26u) << "the script tag and 25 tags";
  EXPECT_EQ(kept.timestamps.back(), 5960u);
  EXPECT_EQ(written, stream.substr(0, written.size())) << "a prefix of whole units";
}

TEST(StreamRecorder, WithoutADurationEverythingWholeIsKept) {
  const std::string stream = Stream(0, 10);
  StreamWrite last{};
  // The two trailing bytes begin a tag that never completes, so they are not written and the
  // recorder still asks to continue.
  EXPECT_EQ(Record(stream + "\x09\x00", std::nullopt, &last), stream);
  EXPECT_EQ(last, StreamWrite::Continue);
}

TEST(StreamRecorder, AFileThatRefusesTheWriteFailsTheStream) {
  // Every write to /dev/full fails with no space left on the device.
  std::unique_ptr<std::FILE, FileCloser> full(std::fopen("/dev/full", "wb"));
  ASSERT_TRUE(full);
  std::setvbuf(full.get(), nullptr, _IONBF, 0);  // the refusal shows at the write itself
  StreamRecorder recorder(full.get(), std::nullopt);
  EXPECT_EQ(recorder.Write(Stream(0, 3)), StreamWrite::Fail);
  EXPECT_TRUE(recorder.WriteFailed());
  // Input that is not FLV also ends in Fail, and the recorder reports it as not FLV.
  StreamRecorder notFlv(full.get(), std::nullopt);
  EXPECT_EQ(notFlv.Write("<html>"), StreamWrite::Fail);
  EXPECT_TRUE(notFlv.NotFlv());
}

}  // namespace
}  // namespace quillane
