// Rooms that follow a script, as a client sees them on the wire: a reset cuts the connection, a
// stall sends nothing more and keeps it, an address past its time is refused while the page's
// next one works, restarted timestamps, the second clip's size from the second connection on,
// the schedule and the end of a broadcast, a stream that is not FLV, and many rooms at once.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AvcPictureSize.h"
#include "BroadcastClip.h"
#include "FlvTags.h"
#include "FlvWalk.h"
#include "StreamSiteTest.h"

namespace quillane {
namespace {

using demo::RoomScript;
using demo::RoomState;
using demo_test::SiteConnection;
using demo_test::StatusLine;
using Ending = SiteConnection::Ending;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Views into `data`.
std::vector<demo::FlvTag> TagsOf(const std::string& data) {
  // When ReadFlvStart yields no file, the result is an empty list, so the searches below return
  // nullopt instead of failing.
  const std::optional<demo::FlvFile> file = demo::ReadFlvStart(data);
  return file ? file->tags : std::vector<demo::FlvTag>{};
}

// The first audio or video frame (not a sequence header).
std::optional<demo::FlvTag> FirstFrame(const std::vector<demo::FlvTag>& tags) {
  for (const demo::FlvTag& tag : tags) {
    // Types 8 and 9 are FLV audio and video tags. Script tags and sequence headers are passed
    // over, so the result is the first tag that carries media.
    if ((tag.type == 8 || tag.type == 9) && !tag.sequenceHeader) return tag;
  }
  return std::nullopt;
}

// Gives the first video sequence header, whose bytes are compared against a clip's own header.
std::optional<demo::FlvTag> VideoSequenceHeader(const std::vector<demo::FlvTag>& tags) {
  for (const demo::FlvTag& tag : tags) {
    if (tag.type == 9 && tag.sequenceHeader) return tag;
  }
  return std::nullopt;
}

// The state a room page carries ("ON", "OFF" ...); empty when none.
std::string StateOnPage(const std::string& page) {
  const std::string key = "\"state\":\"";
  const std::size_t at = page.find(key);
  if (at == std::string::npos) return {};
  // The length runs from the value's start to the next quote. For {"state":"ON"}, the key is found
  // at 1 and is 9 bytes long, so the value starts at 10 and the closing quote is at 12, giving
  // 12-1-9 = 2 bytes: "ON".
  return page.substr(at + key.size(), page.find('"', at + key.size()) - at - key.size());
}

// The first whole tags of a stream: its lead and a key frame at least.
constexpr std::size_t kLeadBytes = 4096;

// site(), Open, StreamTarget and Page all come from StreamSiteTest.
class ScriptedRoomsTest : public demo_test::StreamSiteTest {};

TEST_F(ScriptedRoomsTest, AResetCutsTheConnectionAfterItsTime) {
  // Two connections are opened in turn, so the reset is shown to hit each new connection and not
  // only the first.
  site().ScriptRoom("700101", {.resetEvery = seconds(1)});
  for (int connection = 0; connection < 2; ++connection) {
    SCOPED_TRACE(connection);
    auto stream = Open(StreamTarget("700101"));
    // The lead is read first, so the reset comes after a 200 head and the FLV header have arrived.
    ASSERT_TRUE(stream->ReadChunkedData(kLeadBytes));
    EXPECT_EQ(StatusLine(stream->Head()), "HTTP/1.1 200 OK");
    EXPECT_EQ(stream->ReadToEnd(), Ending::Reset);
    const demo_test::ChunkedBody body = stream->Chunked();
    EXPECT_FALSE(body.last) << "a reset, not the end of the body";
    EXPECT_FALSE(body.malformed);
    EXPECT_EQ(body.data.substr(0, 3), "FLV") << "each connection starts with the header";
  }
}

TEST_F(ScriptedRoomsTest, AStallSendsNothingMoreAndKeepsTheConnectionOpen) {
  // The room stops sending 300 ms into each connection.
  site().ScriptRoom("700102", {.stallAfter = milliseconds(300)});
  auto stream = Open(StreamTarget("700102"));
  ASSERT_TRUE(stream->ReadChunkedData(kLeadBytes));
  // ReadToEnd waits at most 2 s. If that time passes with no close or reset, the ending is Silent.
  stream->SetReadTimeout(seconds(2));
  EXPECT_EQ(stream->ReadToEnd(), Ending::Silent) << "neither closed nor reset";
  const demo_test::ChunkedBody body = stream->Chunked();
  EXPECT_FALSE(body.last);
  EXPECT_FALSE(body.malformed);
  EXPECT_TRUE(demo::ReadFlv(body.data).has_value()) << "it stalls after a whole tag";
  // Still nothing, still open.
  const std::size_t before = body.data.size();
  // A second wait of up to 2 s adds no bytes, so the stall lasts and the connection stays open.
  EXPECT_EQ(stream->ReadToEnd(), Ending::Silent);
  EXPECT_EQ(stream->Chunked().data.size(), before);
}

TEST_F(ScriptedRoomsTest, AnAddressPastItsTimeIsRefusedAndThePagesNextAddressWorks) {
  site().ScriptRoom("700103", {.addressLifetime = seconds(3)});
  const std::string first = StreamTarget("700103");
  ASSERT_NE(first, "");
  // The address carries both query values; the forged cases below each drop or alter one of them.
  EXPECT_NE(first.find("wsSecret="), std::string::npos) << first;
  EXPECT_NE(first.find("&wsTime="), std::string::npos) << first;
  EXPECT_NE(StreamTarget("700103"), first) << "each page read hands out a fresh address";

  // early is opened within the 3 s lifetime and kept open until the end of the test.
  auto early = Open(first);
  ASSERT_TRUE(early->ReadChunkedData(kLeadBytes));
  EXPECT_EQ(StatusLine(early->Head()), "HTTP/1.1 200 OK");

  // Addresses changed by hand never work.
  const std::string path = first.substr(0, first.find('?'));
  std::string later = first;
  // The +7 skips "wsTime=", so the first character of the time value becomes 'f' while the secret
  // is kept.
  later.replace(later.find("wsTime=") + 7, 1, "f");
  // The forged cases are the bare path with no query, a time with no secret, and a real secret
  // with a changed time.
  for (const std::string& forged : {path, path + "?wsTime=ffffffffffff", later}) {
    SCOPED_TRACE(forged);
    auto refused = Open(forged);
    // Only the head of a refusal is checked.
    ASSERT_TRUE(refused->ReadBody(0));
    EXPECT_EQ(StatusLine(refused->Head()), "HTTP/1.1 403 Forbidden");
  }

  // This is the 3 s lifetime plus a 100 ms margin.
  std::this_thread::sleep_for(milliseconds(3100));
  auto expired = Open(first);
  ASSERT_TRUE(expired->ReadBody(0));
  EXPECT_EQ(StatusLine(expired->Head()), "HTTP/1.1 403 Forbidden");
  // The refusal is sized by Content-Length rather than sent chunked like a stream.
  EXPECT_NE(expired->Head().find("Content-Length: "), std::string::npos);

  auto fresh = Open(StreamTarget("700103"));
  ASSERT_TRUE(fresh->ReadChunkedData(kLeadBytes));
  EXPECT_EQ(StatusLine(fresh->Head()), "HTTP/1.1 200 OK");
  EXPECT_EQ(fresh->Chunked().data.substr(0, 3), "FLV");

  // A stream opened in time goes on after its address expired.
  const std::size_t had = early->Chunked().data.size();
  // had + 1 asks for at least one byte past what arrived before expiry.
  EXPECT_TRUE(early->ReadChunkedData(had + 1));
}

TEST_F(ScriptedRoomsTest, RestartedTimestampsBeginAtZeroOnEveryConnection) {
  site().ScriptRoom("700104", {.restartTimestamps = true});
  // 700114 has a default script and serves as the control, with timestamps that keep running.
  site().ScriptRoom("700114", {});
  // Past the broadcast's first key frame interval, so that running on shows.
  std::this_thread::sleep_for(milliseconds(1100));
  struct Case {
    const char* room;
    bool restarts;
  };
  for (const Case c : {Case{"700104", true}, Case{"700114", false}}) {
    for (int connection = 0; connection < 2; ++connection) {
      SCOPED_TRACE(std::string(c.room) + " " + std::to_string(connection));
      auto stream = Open(StreamTarget(c.room));
      ASSERT_TRUE(stream->ReadChunkedData(kLeadBytes));
      const std::string data = stream->Chunked().data;
      const std::vector<demo::FlvTag> tags = TagsOf(data);
      const std::optional<demo::FlvTag> frame = FirstFrame(tags);
      ASSERT_TRUE(frame.has_value());
      EXPECT_TRUE(frame->videoKeyFrame);
      if (c.restarts) {
        // With restartTimestamps, every connection's first frame is a key frame at 0.
        EXPECT_EQ(frame->timestamp, 0u);
      } else {
        EXPECT_GE(frame->timestamp, 1000u) << "the broadcast's time since it went live";
      }
    }
  }
}

TEST_F(ScriptedRoomsTest, AScriptsStreamFaultsReachTheWire) {
  // Each option gives its own check below: unpaced speed, audio shifted by 300 ms, no audio from 8
  // s for 2 s, a |RtmpSampleAccess script tag, no onMetaData, and one wrong tag size at 5 s.
  site().ScriptRoom("700115", {.unpaced = true,
                               .audioShift = milliseconds(300),
                               .audioGap = demo::TimeSpan{seconds(8), seconds(2)},
                               .sampleAccess = true,
                               .metadata = demo::MetadataPlace::None,
                               .wrongTagSizeAt = seconds(5)});
  auto stream = Open(StreamTarget("700115"));
  // Unpaced, 600000 bytes arrive without waiting in real time for the gap at 8–10 s to pass.
  ASSERT_TRUE(stream->ReadChunkedData(600'000)) << "unpaced: well past the gap at once";
  const std::string data = stream->Chunked().data;
  const demo_test::WalkedFlv walked = demo_test::WalkFlv(data);
  ASSERT_GT(walked.tags.size(), 3u);
  // Because metadata is None, the sample-access tag is followed directly by the two sequence
  // headers at indexes 1 and 2.
  EXPECT_TRUE(walked.tags[0].IsScriptNamed("|RtmpSampleAccess"));
  const demo_test::WalkedTag& videoHeader = walked.tags[1];
  const demo_test::WalkedTag& audioHeader = walked.tags[2];
  ASSERT_TRUE(videoHeader.type == 9 && videoHeader.IsSequenceHeader());
  ASSERT_TRUE(audioHeader.type == 8 && audioHeader.IsSequenceHeader()) << "no onMetaData";
  // The 300 ms audioShift shows up between the two headers.
  EXPECT_EQ(audioHeader.timestamp, videoHeader.timestamp + 300);
  std::size_t wrongSizes = 0;
  std::size_t audioInGap = 0;
  std::size_t audioAfterGap = 0;
  for (const demo_test::WalkedTag& tag : walked.tags) {
    wrongSizes += tag.SizeAgrees() ? 0 : 1;
    if (!tag.IsAudioFrame()) continue;
    // Taking off the 300 ms shift puts audio back on the broadcast clock, so the gap is [8000,
    // 10000).
    const std::uint32_t time = tag.timestamp - 300;
    audioInGap += time >= 8000 && time < 10'000 ? 1 : 0;
    audioAfterGap += time >= 10'000 ? 1 : 0;
  }
  // The single wrong size is at 5 s, yet audio after 10 s is counted, so the walk goes on past the
  // bad tag.
  EXPECT_EQ(wrongSizes, 1u);
  EXPECT_EQ(audioInGap, 0u);
  EXPECT_GT(audioAfterGap, 0u);
}

TEST_F(ScriptedRoomsTest, AnHevcRoomStreamsTheH265ClipOnEveryConnection) {
  site().ScriptRoom("700116", {.hevc = true});
  for (int connection = 0; connection < 2; ++connection) {
    SCOPED_TRACE(connection);
    auto stream = Open(StreamTarget("700116"));
    ASSERT_TRUE(stream->ReadChunkedData(kLeadBytes));
    // The tags view the bytes: kept for as long as the tags are read.
    const std::string bytes = stream->Chunked().data;
    const std::vector<demo::FlvTag> tags = TagsOf(bytes);
    const std::optional<demo::FlvTag> header = VideoSequenceHeader(tags);
    ASSERT_TRUE(header.has_value());
    // The header must match the HEVC clip's own, byte for byte.
    EXPECT_EQ(header->data, VideoSequenceHeader(demo::HevcClip().LeadingTags())->data);
    const std::optional<demo::FlvTag> frame = FirstFrame(tags);
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(frame->videoKeyFrame);
    // 0x1C is 0x10 | 0x0C: frame type 1 in the upper four bits and codec id 12 in the lower four.
    EXPECT_EQ(static_cast<unsigned char>(frame->data[0]), 0x1C) << "a key frame of codec 12";
  }
}

TEST_F(ScriptedRoomsTest, FromTheSecondConnectionOnTheStreamIsTheSecondClipAtAnotherSize) {
  site().ScriptRoom("700105", {.changeResolution = true});
  const auto videoHeader = [](const demo::BroadcastClip& clip) {
    return VideoSequenceHeader(clip.LeadingTags())->data;
  };
  struct Expected {
    demo_test::PictureSize size;
    std::string_view sequenceHeader;
  };
  // The first connection gets the first clip at 320x180. The second and third get the second clip
  // at 256x144, and the third shows that the change holds.
  const Expected expected[] = {{{320, 180}, videoHeader(demo::FirstClip())},
                               {{256, 144}, videoHeader(demo::SecondClip())},
                               {{256, 144}, videoHeader(demo::SecondClip())}};
  for (const Expected& e : expected) {
    // The trace shows only the width, which is enough to tell the first clip from the second.
    SCOPED_TRACE(e.size.width);
    auto stream = Open(StreamTarget("700105"));
    ASSERT_TRUE(stream->ReadChunkedData(kLeadBytes));
    const std::string data = stream->Chunked().data;
    const std::optional<demo::FlvTag> header = VideoSequenceHeader(TagsOf(data));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(demo_test::AvcPictureSize(header->data), e.size);
    EXPECT_EQ(header->data, e.sequenceHeader);
  }
}

TEST_F(ScriptedRoomsTest, WhenTheRoomGoesOfflineItsPageReadsOffAndItsStreamEnds) {
  site().ScriptRoom("700106", {.offlineAfter = seconds(2)});
  const std::string target = StreamTarget("700106");
  ASSERT_NE(target, "") << "live at first";
  auto stream = Open(target);
  // ReadToEnd blocks until the 2 s offlineAfter passes and the body's last chunk closes the
  // stream.
  EXPECT_EQ(stream->ReadToEnd(), Ending::Closed);
  const demo_test::ChunkedBody body = stream->Chunked();
  EXPECT_TRUE(body.last) << "the body ended cleanly with its last chunk";
  EXPECT_FALSE(body.malformed);
  EXPECT_TRUE(demo::ReadFlv(body.data).has_value()) << "whole tags";
  EXPECT_FALSE(TagsOf(body.data).empty());

  const std::string page = Page("700106");
  EXPECT_EQ(StateOnPage(page), "OFF");
  // An offline page has no hyPlayerConfig.
  EXPECT_EQ(page.find("hyPlayerConfig"), std::string::npos);
  auto after = Open(target);
  ASSERT_TRUE(after->ReadBody(0));
  // After going offline, the old address gives 404 Not Found, not the 403 given to an expired
  // address.
  EXPECT_EQ(StatusLine(after->Head()), "HTTP/1.1 404 Not Found");
}

TEST_F(ScriptedRoomsTest, ARoomThatIsNotLiveHasNoStream) {
  struct Case {
    const char* room;
    RoomScript script;
    const char* state;
  };
  // The cases are live only after 600 s, offline at once, replay for 600 s before live, and a
  // known site room given a script.
  const Case cases[] = {
      {"700111", {.liveAfter = seconds(600)}, "OFF"},
      {"700112", {.offlineAfter = seconds(0)}, "OFF"},
      {"700113",
       {.schedule = {{RoomState::Replay, seconds(600)}, {RoomState::Live, {}}}},
       "REPLAY"},
      {"100100", {.liveAfter = seconds(600)}, "OFF"},  // a known room keeps its texts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    site().ScriptRoom(c.room, c.script);
    const std::string page = Page(c.room);
    EXPECT_EQ(StateOnPage(page), c.state);
    EXPECT_EQ(page.find("hyPlayerConfig"), std::string::npos);
    // With no player config on the page, the stream path is built by hand from the room id.
    auto stream = Open(std::string("/src/1199") + c.room + "-live-stream.flv");
    ASSERT_TRUE(stream->ReadBody(0));
    EXPECT_EQ(StatusLine(stream->Head()), "HTTP/1.1 404 Not Found");
  }
  // Scripting 100100 leaves its page texts in place.
  EXPECT_NE(Page("100100").find("阿杰游戏"), std::string::npos);
}

TEST_F(ScriptedRoomsTest, TheScheduleTakesTheRoomLiveAndThenToItsNextState) {
  // The schedule is offline for 1.5 s, then live for 1.5 s, then replay with no end.
  site().ScriptRoom("700107", {.schedule = {{RoomState::Offline, milliseconds(1500)},
                                            {RoomState::Live, milliseconds(1500)},
                                            {RoomState::Replay, {}}}});
  // The states the page reads, each once in the order they came.
  std::vector<std::string> states;
  std::string target;
  // The 30 s deadline ends the loop if REPLAY never appears.
  const auto deadline = std::chrono::steady_clock::now() + seconds(30);
  while (std::chrono::steady_clock::now() < deadline &&
         (states.empty() || states.back() != "REPLAY")) {
    const std::string page = Page("700107");
    const std::string state = StateOnPage(page);
    // A state is recorded only when it differs from the last one, so repeated reads of one state
    // count once.
    if (states.empty() || states.back() != state) states.push_back(state);
    // The stream is opened only once, on the first ON. ReadToEnd then blocks until the live
    // stretch ends, so the loop resumes near the change to REPLAY.
    if (state == "ON" && target.empty()) {
      target = StreamTarget("700107");
      auto stream = Open(target);
      EXPECT_EQ(stream->ReadToEnd(), Ending::Closed) << "the stream ends with the stretch";
      EXPECT_TRUE(stream->Chunked().last);
      EXPECT_TRUE(demo::ReadFlv(stream->Chunked().data).has_value());
    }
    std::this_thread::sleep_for(milliseconds(100));
  }
  // The list is also accepted without OFF, in case the first page read comes only after the
  // offline stretch.
  EXPECT_TRUE(states == (std::vector<std::string>{"OFF", "ON", "REPLAY"}) ||
              states == (std::vector<std::string>{"ON", "REPLAY"}))
      << testing::PrintToString(states);
  ASSERT_NE(target, "");
  auto after = Open(target);
  ASSERT_TRUE(after->ReadBody(0));
  // Once replay begins, the live address gives 404.
  EXPECT_EQ(StatusLine(after->Head()), "HTTP/1.1 404 Not Found");
}

TEST_F(ScriptedRoomsTest, AStreamThatIsNotFlvIsAnHtmlPage) {
  site().ScriptRoom("700108", {.notFlv = true});
  auto stream = Open(StreamTarget("700108"));
  // The ending is not checked; this reads the whole HTML response.
  stream->ReadToEnd();
  EXPECT_EQ(StatusLine(stream->Head()), "HTTP/1.1 200 OK");
  EXPECT_NE(stream->Head().find("\r\nContent-Type: text/html; charset=utf-8\r\n"),
            std::string::npos);
  EXPECT_NE(stream->Head().find("\r\nContent-Length: "), std::string::npos);
  // rfind with position 0 tests only whether the body starts with the doctype.
  EXPECT_EQ(stream->Body().rfind("<!DOCTYPE html>", 0), 0u);
}

TEST_F(ScriptedRoomsTest, ManyRoomsStreamAtOnce) {
  constexpr int kRooms = 20;
  // The 20 rooms get ids 700200 to 700219.
  for (int i = 0; i < kRooms; ++i)
    site().ScriptRoom(std::to_string(700200 + i), {});
  std::vector<std::unique_ptr<SiteConnection>> streams;
  // All streams are opened before any is read, so the site serves all 20 at the same time.
  for (int i = 0; i < kRooms; ++i)
    streams.push_back(Open(StreamTarget(std::to_string(700200 + i))));
  for (int i = 0; i < kRooms; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(streams[static_cast<std::size_t>(i)]->ReadChunkedData(kLeadBytes));
    EXPECT_EQ(streams[static_cast<std::size_t>(i)]->Chunked().data.substr(0, 3), "FLV");
  }
}

TEST_F(ScriptedRoomsTest, TheFrontPageListsTheScriptedRoomsWithWhatTheyDo) {
  site().ScriptRoom("700109", {.liveAfter = seconds(60), .resetEvery = seconds(10)});
  const std::string home = Page("");
  // Every room from HandTrialRooms must appear as a link whose text is DescribeScript of its
  // script.
  for (const auto& [room, script] : demo::HandTrialRooms()) {
    SCOPED_TRACE(room);
    EXPECT_NE(home.find("href=\"/" + room + "\">" + demo::DescribeScript(script) + "</a>"),
              std::string::npos);
  }
  // The link text for 700109 is fixed, covering both its liveAfter and resetEvery.
  EXPECT_NE(home.find("href=\"/700109\">60 秒后开播，每次连接 10 秒后被重置</a>"),
            std::string::npos);
  EXPECT_NE(home.find("href=\"/100100\""), std::string::npos) << "the site's rooms stay";
}

TEST_F(ScriptedRoomsTest, AScriptThatCannotBeFollowedIsRefused) {
  // The refused cases are a zero bitRate, an empty id, an id with a slash, an id with a hyphen,
  // and a 33-character id.
  const std::pair<const char*, RoomScript> cases[] = {
      {"700110", {.bitRate = 0}},
      {"", {}},
      {"7001/0", {}},
      {"a-b", {}},
      {"123456789012345678901234567890123", {}},
  };
  for (const auto& [room, script] : cases) {
    SCOPED_TRACE(room);
    EXPECT_THROW(site().ScriptRoom(room, script), std::invalid_argument);
  }
  // The 700110 case threw, so no room exists and no stream address is given.
  EXPECT_EQ(StreamTarget("700110"), "") << "a refused script leaves no room";
}

}  // namespace
}  // namespace quillane
