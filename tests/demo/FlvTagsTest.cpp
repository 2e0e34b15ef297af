// Reading an FLV file into its tags: the sizes must agree everywhere, or nothing is read.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "FlvTags.h"

namespace quillane {
namespace {

// Writes the low `bytes` bytes of value, most significant first; e.g. BigEndian(9, 4) gives 00 00
// 00 09.
std::string BigEndian(std::uint32_t value, int bytes) {
  std::string out;
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
    out += static_cast<char>((value >> shift) & 0xFF);
  return out;
}

// A 9-byte header (signature, version 1, flags 0x05, header size 9) and then the PreviousTagSize 0
// that opens every file, 13 bytes in all.
const std::string kHeader = std::string("FLV\x01\x05", 5) + BigEndian(9, 4) + BigEndian(0, 4);

// One tag with its PreviousTagSize; the timestamp's top byte goes into the extension byte.
std::string Tag(std::uint8_t type, std::uint32_t timestamp, const std::string& data) {
  // Type byte, 3-byte data size, lower 24 timestamp bits, extension byte, 3-byte stream id 0, the
  // data, then 11 + data size; 5 bytes of data give 16 + 4 = 20 bytes.
  return static_cast<char>(type) + BigEndian(static_cast<std::uint32_t>(data.size()), 3) +
         BigEndian(timestamp & 0xFFFFFF, 3) + static_cast<char>(timestamp >> 24) + BigEndian(0, 3) +
         data + BigEndian(static_cast<std::uint32_t>(11 + data.size()), 4);
}

// Each case differs from a valid file in one place, and ReadFlv must return nullopt rather than
// the part it could read.
TEST(FlvTags, WhatIsNotOneWholeFileIsNotRead) {
  const std::string tag = Tag(9, 40, "\x27\x01xyz");
  // That PreviousTagSize should read 11 + 5 = 16; changing its last byte makes it disagree while
  // every length stays whole.
  std::string wrongPrevious = kHeader + tag;
  wrongPrevious.back() = '\x99';
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The cuts fall inside the 11-byte tag header (10), inside its data (13 of 16), and just before
  // its 4-byte PreviousTagSize.
  const Case cases[] = {
      {"empty", ""},
      {"another signature", "FLX" + kHeader.substr(3)},
      {"a header cut short", kHeader.substr(0, 8)},
      {"no first PreviousTagSize", kHeader.substr(0, 9)},
      {"a header size below 9", kHeader.substr(0, 5) + BigEndian(8, 4) + BigEndian(0, 4)},
      {"a header size past the end", kHeader.substr(0, 5) + BigEndian(4000, 4) + BigEndian(0, 4)},
      {"a first PreviousTagSize that is not zero", kHeader.substr(0, 9) + BigEndian(5, 4)},
      {"a tag header cut short", kHeader + tag.substr(0, 10)},
      {"a tag's data cut short", kHeader + tag.substr(0, 13)},
      {"no PreviousTagSize after the last tag", kHeader + tag.substr(0, tag.size() - 4)},
      {"a PreviousTagSize that disagrees", wrongPrevious},
      {"bytes after the last tag", kHeader + tag + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(demo::ReadFlv(c.bytes).has_value());
  }
}

// Each tag must come back byte for byte with its type, its full 32-bit timestamp and its key-frame
// flag.
TEST(FlvTags, ReadsEveryTagWithItsTimestampAndKind) {
  const std::string tags[] = {
      Tag(18, 0, "\x02meta"),
      Tag(9, 0, std::string("\x17\x00", 2) + "config"),  // the AVC configuration, not a picture
      Tag(8, 23, "\xaf\x01sound"),
      Tag(9, 40, "\x27\x01inter"),
      Tag(9, 0x01020304, "\x17\x01key"),  // past 16777 s the extension byte counts
      Tag(9, 50, ""),                     // no data: no frame type to read
      Tag(9, 60, "\x17"),                 // AVC without its packet type
      Tag(9, 80, "\x12sorenson"),         // another codec's key frame
  };
  std::string file = kHeader;
  for (const std::string& tag : tags)
    file += tag;
  const std::optional<demo::FlvFile> read = demo::ReadFlv(file);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->header, kHeader);
  struct Expected {
    std::uint8_t type;
    std::uint32_t timestamp;
    bool keyFrame;
  };
  // Upper nibble 1 marks a key frame for any codec, but an AVC tag counts only with packet type 1,
  // so its configuration and a tag cut before the packet type do not.
  const Expected expected[] = {{18, 0, false}, {9, 0, false},         {8, 23, false},
                               {9, 40, false}, {9, 0x01020304, true}, {9, 50, false},
                               {9, 60, false}, {9, 80, true}};
  ASSERT_EQ(read->tags.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read->tags[i].bytes, tags[i]);
    EXPECT_EQ(read->tags[i].type, expected[i].type);
    EXPECT_EQ(read->tags[i].timestamp, expected[i].timestamp);
    EXPECT_EQ(read->tags[i].videoKeyFrame, expected[i].keyFrame);
  }
}

// Only AAC audio (sound format 10) and AVC video carry a packet type here: 0 is a sequence header,
// and 2 on video is the end of sequence.
TEST(FlvTags, SequenceHeadersAndTheEndOfTheSequenceAreTold) {
  struct Case {
    std::string tag;
    bool sequenceHeader;
    bool endOfSequence;
  };
  const Case cases[] = {
      {Tag(9, 0, std::string("\x17\x00\0\0\0", 5) + "avcC"), true, false},
      {Tag(8, 0, std::string("\xaf\x00", 2) + "\x12\x08"), true, false},
      {Tag(9, 40, std::string("\x17\x01\0\0\0", 5) + "key"), false, false},
      {Tag(8, 23, "\xaf\x01sound"), false, false},
      {Tag(9, 80, std::string("\x17\x02\0\0\0", 5)), false, true},
      {Tag(8, 0, std::string("\x2f\x00", 2)), false, false},   // MP3: no packet type
      {Tag(9, 0, std::string("\x12\x00", 2)), false, false},   // another codec's picture
      {Tag(18, 0, std::string("\x02\x00", 2)), false, false},  // script data
      {Tag(9, 0, "\x17"), false, false},                       // cut before the packet type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.tag));
    const std::string file = kHeader + c.tag;
    const std::optional<demo::FlvFile> read = demo::ReadFlv(file);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->tags.size(), 1u);
    EXPECT_EQ(read->tags[0].sequenceHeader, c.sequenceHeader);
    EXPECT_EQ(read->tags[0].endOfSequence, c.endOfSequence);
    // data is the tag's body alone: 11 header bytes skipped and the 4-byte PreviousTagSize
    // dropped, so size - 15 bytes from offset 11.
    EXPECT_EQ(read->tags[0].data, c.tag.substr(11, c.tag.size() - 15));
  }
}

// At each cut ReadFlvStart must return only the tags already whole and leave a trailing partial
// tag unread, not refuse it.
TEST(FlvTags, TheStartOfACutStreamIsItsWholeTags) {
  const std::string first = Tag(9, 0, "\x17\x01key");
  const std::string second = Tag(8, 23, "\xaf\x01sound");
  const std::string stream = kHeader + first + second;
  for (std::size_t cut = kHeader.size(); cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::optional<demo::FlvFile> read = demo::ReadFlvStart(stream.substr(0, cut));
    ASSERT_TRUE(read.has_value());
    // first is 11 + 5 + 4 = 20 bytes: a cut before 13 + 20 gives no tag, one short of the end
    // gives one, the whole stream two.
    const std::size_t whole = cut < kHeader.size() + first.size() ? 0 : cut < stream.size() ? 1 : 2;
    EXPECT_EQ(read->tags.size(), whole);
  }
  // A cut inside the 13-byte header itself is refused, unlike a cut inside a tag.
  EXPECT_FALSE(demo::ReadFlvStart(kHeader.substr(0, 12)).has_value()) << "the header cut";
  std::string wrong = kHeader + first + second;
  // Offset 13 + 20 - 1 is the last byte of first's PreviousTagSize; the stream is refused even
  // though a tag follows.
  wrong[kHeader.size() + first.size() - 1] = 'x';  // the first tag's PreviousTagSize
  EXPECT_FALSE(demo::ReadFlvStart(wrong).has_value());
}

// Around the 24-bit limit, MakeFlvTag must match Tag's layout, and WithTimestamp must rewrite both
// the lower bytes and the extension byte.
TEST(FlvTags, ATagIsMadeAndRetimedWithTheExtensionByte) {
  for (const std::uint32_t timestamp : {0u, 40u, 0xFFFFFFu, 0x01000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(timestamp);
    const std::string made = demo::MakeFlvTag(9, timestamp,
                                              "\x27\x01"
                                              "data");
    EXPECT_EQ(made, Tag(9, timestamp,
                        "\x27\x01"
                        "data"));
    const std::string retimed = demo::WithTimestamp(Tag(9, 7,
                                                        "\x27\x01"
                                                        "data"),
                                                    timestamp);
    EXPECT_EQ(retimed, made);
  }
}

// A header and its PreviousTagSize 0 with nothing after is a valid file with zero tags.
TEST(FlvTags, AFileWithoutTagsIsItsHeader) {
  const std::optional<demo::FlvFile> read = demo::ReadFlv(kHeader);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->header, kHeader);
  EXPECT_TRUE(read->tags.empty());
}

}  // namespace
}  // namespace quillane
