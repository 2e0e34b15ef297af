// Reading an FLV file into its tags: the sizes must agree everywhere, or nothing is read.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "FlvTags.h"

namespace quillane {
namespace {

std::string BigEndian(std::uint32_t value, int bytes) {
  std::string out;
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
    out += static_cast<char>((value >> shift) & 0xFF);
  return out;
}

const std::string kHeader = std::string("FLV\x01\x05", 5) + BigEndian(9, 4) + BigEndian(0, 4);

// One tag with its PreviousTagSize; the timestamp's top byte goes into the extension byte.
std::string Tag(std::uint8_t type, std::uint32_t timestamp, const std::string& data) {
  return static_cast<char>(type) + BigEndian(static_cast<std::uint32_t>(data.size()), 3) +
         BigEndian(timestamp & 0xFFFFFF, 3) + static_cast<char>(timestamp >> 24) + BigEndian(0, 3) +
         data + BigEndian(static_cast<std::uint32_t>(11 + data.size()), 4);
}

TEST(FlvTags, WhatIsNotOneWholeFileIsNotRead) {
  const std::string tag = Tag(9, 40, "\x27\x01xyz");
  std::string wrongPrevious = kHeader + tag;
  wrongPrevious.back() = '\x99';
  struct Case {
    const char* name;
    std::string bytes;
  };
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

TEST(FlvTags, AFileWithoutTagsIsItsHeader) {
  const std::optional<demo::FlvFile> read = demo::ReadFlv(kHeader);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->header, kHeader);
  EXPECT_TRUE(read->tags.empty());
}

}  // namespace
}  // namespace quillane
