// A recording's own metadata: AMF0 read and written, the stream's fields kept, the same size
// when it opens and when it closes, and the key frames thinned out evenly past its room, both
// while the file is written and when it closes.

#include <gtest/gtest.h>

#include "record/Amf0.h"
#include "record/FileMetadata.h"

namespace quillane {
namespace {

using amf0::Property;

// The reader keeps only the top-level properties whose values are numbers, booleans or strings, in
// the order written. The nested object, and the strict array inside it, are left out entirely
// rather than flattened, so three properties come back.
TEST(Amf0, ReadsTheFlatPropertiesOfAStreamsMetadata) {
  std::string data;
  amf0::PutString(data, "onMetaData");
  amf0::PutEcmaArrayStart(data, 99);  // a count that does not match is no matter
  amf0::PutName(data, "width");
  amf0::PutNumber(data, 1280);
  amf0::PutName(data, "nested");
  amf0::PutObjectStart(data);
  amf0::PutName(data, "deep");
  amf0::PutStrictArray(data, {1, 2, 3});
  amf0::PutObjectEnd(data);
  amf0::PutName(data, "stereo");
  amf0::PutBoolean(data, true);
  amf0::PutName(data, "encoder");
  amf0::PutString(data, "demo");
  amf0::PutObjectEnd(data);
  const auto properties = amf0::ReadMetaData(data);
  ASSERT_TRUE(properties.has_value());
  EXPECT_EQ(*properties,
            (std::vector<Property>{
                {"width", 1280.0}, {"stereo", true}, {"encoder", std::string("demo")}}));
}

// The plain object built here is reused by three cases, cut short by different amounts. Each case
// says whether ReadMetaData gives back a value.
TEST(Amf0, WhatIsNoMetadataIsRefused) {
  std::string object;
  amf0::PutString(object, "onMetaData");
  amf0::PutObjectStart(object);
  amf0::PutName(object, "a");
  amf0::PutNumber(object, 1);
  amf0::PutObjectEnd(object);
  std::string deep;
  amf0::PutString(deep, "onMetaData");
  amf0::PutObjectStart(deep);
  // Forty objects are opened one inside another and none is closed, so reading this must fail.
  for (int i = 0; i < 40; ++i) {
    amf0::PutName(deep, "x");
    amf0::PutObjectStart(deep);
  }
  std::string cue;
  amf0::PutString(cue, "onCuePoint");
  amf0::PutObjectStart(cue);
  amf0::PutObjectEnd(cue);
  // Cutting 3 bytes takes off the object's end marker. Cutting 6 also takes part of the number's
  // eight bytes. Only the uncut object, though not an ECMA array, is still read.
  const struct {
    const char* name;
    std::string data;
    bool read;
  } cases[] = {
      {"an object instead of an ECMA array", object, true},
      {"no end marker", object.substr(0, object.size() - 3), false},
      {"cut inside a number", object.substr(0, object.size() - 6), false},
      {"nested deeper than any metadata", deep, false},
      {"another script tag", cue, false},
      {"empty", "", false},
      {"a huge strict array count",
       std::string("\x02\x00\x0AonMetaData\x03\x00\x01x\x0A\xFF\xFF\xFF\xFF", 22), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(amf0::ReadMetaData(c.data).has_value(), c.read);
  }
}

// There are 100 number properties and a 300-character string, more than the reader keeps. The
// reading still succeeds, with the properties capped at kMaxProperties instead of refused.
TEST(Amf0, KeepsWithinItsLimits) {
  std::string data;
  amf0::PutString(data, "onMetaData");
  amf0::PutEcmaArrayStart(data, 0);
  for (int i = 0; i < 100; ++i) {
    amf0::PutName(data, "n" + std::to_string(i));
    amf0::PutNumber(data, i);
  }
  amf0::PutName(data, "long");
  amf0::PutString(data, std::string(300, 'x'));
  amf0::PutObjectEnd(data);
  const auto properties = amf0::ReadMetaData(data);
  ASSERT_TRUE(properties.has_value());
  EXPECT_EQ(properties->size(), amf0::kMaxProperties);
}

// The metadata is built from the stream's properties with room for 4 key frames. Size() is fixed
// here, so the opening block and the closing block both come out exactly that many bytes.
TEST(FileMetadata, OpensAndClosesAtTheSameSize) {
  const FileMetadata metadata({{"width", 640.0}, {"duration", 99.0}, {"filesize", 5.0}}, 4);
  const std::string opening = metadata.Opening();
  ASSERT_EQ(opening.size(), metadata.Size());
  const auto atOpening = amf0::ReadMetaData(opening);
  ASSERT_TRUE(atOpening.has_value());
  EXPECT_EQ(*atOpening, (std::vector<Property>{{"width", 640.0}}))
      << "the stream's duration and size are not the file's";

  const std::vector<KeyFrameEntry> frames = {{0.0, 100}, {1.0, 200}, {2.0, 300}, {3.0, 400},
                                             {4.0, 500}, {5.0, 600}, {6.0, 700}};
  // Closing takes the file's duration, its size in bytes and every key frame seen. It writes them
  // in place of the stream's own values.
  const std::string closing = metadata.Closing(6.5, 12345, frames);
  ASSERT_EQ(closing.size(), metadata.Size());
  const auto atClosing = amf0::ReadMetaData(closing);
  ASSERT_TRUE(atClosing.has_value());
  EXPECT_EQ(*atClosing,
            (std::vector<Property>{{"width", 640.0}, {"duration", 6.5}, {"filesize", 12345.0}}));
  // The key frames: 7 for a room of 4, every second one kept.
  std::string times;
  // ReadMetaData drops nested values, as the first test shows. So the kept key frames are looked
  // for as their AMF0 bytes inside the closing block.
  amf0::PutStrictArray(times, {0.0, 2.0, 4.0, 6.0});
  std::string positions;
  amf0::PutStrictArray(positions, {100, 300, 500, 700});
  EXPECT_NE(closing.find(times), std::string::npos);
  EXPECT_NE(closing.find(positions), std::string::npos);
}

// Each frame added has time i and position i * 100. With room 4 and 8 added, for example, between
// 4 and 7 frames may be held. They must be evenly spaced and start at time 0.
TEST(KeyFrameSampler, HoldsABoundedEvenlySpreadShareOfAnyNumberOfKeyFrames) {
  const struct {
    std::size_t room;
    std::uint64_t added;
  } cases[] = {{4, 3}, {4, 8}, {100, 250}, {100, 1'000'000}, {1000, 3'000'000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "room " << c.room << ", " << c.added << " added");
    KeyFrameSampler sampler(c.room);
    for (std::uint64_t i = 0; i < c.added; ++i)
      sampler.Add({static_cast<double>(i), i * 100});
    const std::vector<KeyFrameEntry>& held = sampler.Held();
    ASSERT_FALSE(held.empty());
    // However many frames are added, what is held stays below twice the room.
    EXPECT_LT(held.size(), 2 * c.room);
    EXPECT_GE(held.size(), std::min<std::uint64_t>(c.added, c.room)) << "never fewer than fit";
    EXPECT_EQ(held[0].time, 0.0) << "the first is kept";
    // The same distance between every pair held, and the last within one of the end.
    const double step = held.size() > 1 ? held[1].time - held[0].time : 1.0;
    for (std::size_t i = 1; i < held.size(); ++i) {
      ASSERT_EQ(held[i].time - held[i - 1].time, step) << i;
      // Each position still matches its own time, so the entries held are whole frames rather than
      // times and positions from different frames.
      ASSERT_EQ(held[i].position, static_cast<std::uint64_t>(held[i].time) * 100) << i;
    }
    // The last frame held is less than one step before the last frame added. With room 4 and 3
    // added, the step is 1 and the last held is 2, and 2 + 1 > 2.
    EXPECT_GT(held.back().time + step, static_cast<double>(c.added - 1));
  }
}

}  // namespace
}  // namespace quillane
