// The streams the room pages list: the site itself serves them as a live stream arrives (the
// headers and the latest key frame at once, the rest at the clip's pace, the clip looped with
// its timestamps running on), chunked, and a real prober reads them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AvcPictureSize.h"
#include "BroadcastClip.h"
#include "DemoClip.h"
#include "FlvTags.h"
#include "LiveStream.h"
#include "PlayerConfig.h"
#include "SiteConnection.h"
#include "SiteContent.h"
#include "StreamSiteTest.h"
#include "support/LocalSite.h"
#include "support/ProgramRun.h"

namespace quillane {
namespace {

using demo_test::SiteConnection;
using demo_test::StatusLine;
using std::chrono::milliseconds;

constexpr std::size_t kLeadBytes = 4096;

class LiveStreamTest : public demo_test::StreamSiteTest {
 protected:
  // The fixed address the program lists for a room of the site (its last "AL" entry).
  std::string Address(const char* room) {
    return demo::ExpectedAlAddress(*demo::SiteRoom(room), site().Origin());
  }
  std::string Target(const char* room) { return Address(room).substr(site().Origin().size()); }
};

// What ffprobe says of a clip file's video: "WIDTHxHEIGHT".
std::string ProbedSize(std::string_view clip, const std::string& name) {
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / name;
  std::ofstream(file, std::ios::binary) << clip;
  const support::ProgramRun probe =
      support::RunFromPath({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                            "stream=width,height", "-of", "csv=p=0:s=x", file.string()});
  std::filesystem::remove(file);
  std::string size = probe.output;
  while (!size.empty() && (size.back() == '\n' || size.back() == 'x'))
    size.pop_back();
  return size;
}

TEST_F(LiveStreamTest, TheClipsAreShortFlvWithVideoAndSoundAtTwoSizes) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::uint32_t seconds;
    demo_test::PictureSize size;
  };
  const Case cases[] = {{"demo-stream.flv", demo::DemoClip(), 15, {320, 180}},
                        {"demo-stream-2.flv", demo::SecondDemoClip(), 6, {256, 144}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<demo::FlvFile> clip = demo::ReadFlv(c.bytes);
    ASSERT_TRUE(clip.has_value());
    ASSERT_GE(clip->tags.size(), 3u);
    EXPECT_EQ(clip->tags[0].type, 18) << "the metadata comes first";
    std::map<std::uint8_t, std::uint32_t> last;  // the latest timestamp of each kind of tag
    std::optional<demo_test::PictureSize> size;
    for (const demo::FlvTag& tag : clip->tags) {
      EXPECT_GE(tag.timestamp, last[tag.type]) << "timestamps rise within each kind";
      last[tag.type] = tag.timestamp;
      if (tag.type == 9 && tag.sequenceHeader) size = demo_test::AvcPictureSize(tag.data);
    }
    for (const std::uint8_t type : {std::uint8_t{8}, std::uint8_t{9}}) {
      SCOPED_TRACE(type);
      EXPECT_GE(last[type], c.seconds * 1000 - 500);
      EXPECT_LE(last[type], c.seconds * 1000 + 500);
    }
    EXPECT_TRUE(std::any_of(clip->tags.begin(), clip->tags.end(),
                            [](const demo::FlvTag& tag) { return tag.videoKeyFrame; }));
    // Its sequence header announces its size, as a real prober reads it.
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(ProbedSize(c.bytes, c.name),
              std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
    // A few hundred kilobytes: small enough to build into the site.
    EXPECT_LT(c.bytes.size(), 512u * 1024);
  }
}

TEST_F(LiveStreamTest, ARoomsStreamIsChunkedAndStartsWithTheHeadersThenAKeyFrame) {
  auto stream = Open(Target("100100"));
  ASSERT_TRUE(stream->ReadChunkedData(kLeadBytes));
  const std::string head = stream->Head();
  EXPECT_EQ(StatusLine(head), "HTTP/1.1 200 OK");
  EXPECT_NE(head.find("\r\nContent-Type: video/x-flv\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nTransfer-Encoding: chunked\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("Content-Length"), std::string::npos) << "a live stream has no length";

  const demo_test::ChunkedBody body = stream->Chunked();
  EXPECT_FALSE(body.malformed);
  const demo::BroadcastClip& clip = demo::FirstClip();
  const std::optional<demo::FlvFile> received = demo::ReadFlvStart(body.data);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->header, clip.FileHeader());
  const std::size_t leading = clip.LeadingTags().size();
  ASSERT_GT(received->tags.size(), leading);
  for (std::size_t i = 0; i < leading; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(received->tags[i].type, clip.LeadingTags()[i].type);
    EXPECT_EQ(received->tags[i].data, clip.LeadingTags()[i].data);
  }
  const demo::FlvTag& key = received->tags[leading];
  ASSERT_TRUE(key.videoKeyFrame);
  // The broadcast's time: a loop of the clip and a key frame's place in it.
  const auto inLoop = key.timestamp % static_cast<std::uint32_t>(clip.LoopLength().count());
  EXPECT_TRUE(std::any_of(clip.Frames().begin(), clip.Frames().end(), [&](const demo::FlvTag& tag) {
    return tag.videoKeyFrame && tag.timestamp == inLoop && tag.data == key.data;
  })) << key.timestamp;
  // Each chunk ends on a tag's end.
  std::size_t at = 0;
  for (const std::size_t chunk : body.chunks) {
    at += chunk;
    const std::optional<demo::FlvFile> upTo =
        demo::ReadFlv(std::string_view(body.data).substr(0, at));
    EXPECT_TRUE(upTo.has_value()) << "a chunk ending at " << at;
  }
}

TEST_F(LiveStreamTest, TheTimestampsRunOnAcrossLoopsOfTheClip) {
  site().ScriptRoom("700301", {.unpaced = true, .endAfter = milliseconds(40'000)});
  auto stream = Open(StreamTarget("700301"));
  EXPECT_EQ(stream->ReadToEnd(), SiteConnection::Ending::Closed);
  const demo_test::ChunkedBody body = stream->Chunked();
  ASSERT_TRUE(body.last);
  const std::optional<demo::FlvFile> received = demo::ReadFlv(body.data);
  ASSERT_TRUE(received.has_value()) << "whole tags, ending cleanly";
  const demo::BroadcastClip& clip = demo::FirstClip();
  const auto loop = static_cast<std::uint32_t>(clip.LoopLength().count());
  std::map<std::uint8_t, std::uint32_t> last;
  std::set<std::uint32_t> loops;
  for (std::size_t i = clip.LeadingTags().size(); i < received->tags.size(); ++i) {
    SCOPED_TRACE(i);
    const demo::FlvTag& tag = received->tags[i];
    if (last.contains(tag.type)) {
      ASSERT_GT(tag.timestamp, last[tag.type]);
    }
    last[tag.type] = tag.timestamp;
    loops.insert(tag.timestamp / loop);
    // The clip's own frame at its place in the loop.
    ASSERT_TRUE(
        std::any_of(clip.Frames().begin(), clip.Frames().end(), [&](const demo::FlvTag& frame) {
          return frame.timestamp == tag.timestamp % loop && frame.type == tag.type &&
                 frame.data == tag.data;
        }));
  }
  EXPECT_GE(loops.size(), 3u) << "forty seconds of a fifteen-second clip";
}

TEST_F(LiveStreamTest, EveryLiveRoomPageListsAnAddressOnTheSiteThatGivesTheStream) {
  // A room of the front page, a room of a live list, and a room whose configuration the program
  // cannot read whole (its page still names the address).
  const std::string written =
      "sFlvUrl: \"https:\\/\\/127.0.0.1:" + std::to_string(site().Port()) + "\\/src\"";
  for (const char* room : {"lpl", "100100", "801000", "520520"}) {
    SCOPED_TRACE(room);
    const std::string body = Page(room);
    const std::size_t at = body.find(written);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(body.find(written, at + 1), std::string::npos) << "only the last AL entry";
    std::string handedOut = StreamTarget(room);  // as written: the program decodes %3D
    for (std::size_t escape = handedOut.find("%3D"); escape != std::string::npos;
         escape = handedOut.find("%3D", escape))
      handedOut.replace(escape, 3, "=");
    EXPECT_EQ(handedOut, Target(room));

    const std::string address = Address(room);
    EXPECT_EQ(address.rfind(site().Origin() + "/src/1199" + room + "-live-stream.flv?wsSecret=", 0),
              0u)
        << address;
    EXPECT_NE(address.find("&wsTime="), std::string::npos) << address;
    auto stream = Open(Target(room));
    ASSERT_TRUE(stream->ReadChunkedData(kLeadBytes));
    EXPECT_EQ(StatusLine(stream->Head()), "HTTP/1.1 200 OK");
    EXPECT_EQ(stream->Chunked().data.substr(0, 3), "FLV");
  }  // leaving mid-stream: the site ends the stream and its connection
}

TEST_F(LiveStreamTest, OnlyTheStreamsOfRoomPagesAreThere) {
  struct Case {
    const char* target;
    const char* status;
  };
  const Case cases[] = {
      {"/src/1199999999-live-stream.flv", "HTTP/1.1 404 Not Found"},  // no such room
      {"/src/1199300300-live-stream.flv", "HTTP/1.1 404 Not Found"},  // offline: no addresses
      {"/src/1199400400-live-stream.flv", "HTTP/1.1 404 Not Found"},  // page under maintenance
      {"/src/1199804000-live-stream.flv", "HTTP/1.1 404 Not Found"},  // a list without rooms
      {"/src/1199100100-live-stream.mp4", "HTTP/1.1 404 Not Found"},
      {"/src/1199100100-live-stream", "HTTP/1.1 404 Not Found"},
      {"/src/1199100100-live.flv", "HTTP/1.1 404 Not Found"},
      {"/src/100100.flv", "HTTP/1.1 404 Not Found"},
      {"/src/.flv", "HTTP/1.1 404 Not Found"},
      {"/src/", "HTTP/1.1 404 Not Found"},
      {"/src/x/1199100100-live-stream.flv", "HTTP/1.1 404 Not Found"},
      {"/src/1199100100-live-stream.flv/", "HTTP/1.1 404 Not Found"},
      {"/src/1199100100-live-stream.flv", "HTTP/1.1 200 OK"},
      {"/src/1199100100-live-stream.flv?any=query", "HTTP/1.1 200 OK"},
      {"/src/1199lpl-live-stream.flv", "HTTP/1.1 200 OK"},
      {"/src/1199530530-live-stream.flv", "HTTP/1.1 200 OK"},  // listed by its other networks
      {"/src/1199600100-live-stream.flv", "HTTP/1.1 200 OK"},  // a scripted room of the site
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto connection = Open(c.target);
    ASSERT_TRUE(connection->ReadBody(0));
    EXPECT_EQ(StatusLine(connection->Head()), c.status);
  }
}

TEST(LiveStreamEnd, StoppingTheSiteCutsAStreamShort) {
  demo::DemoSite site;
  SiteConnection stream(site.Port(), site.CaFile());
  ASSERT_TRUE(stream.Get("/src/1199100100-live-stream.flv"));
  ASSERT_TRUE(stream.ReadChunkedData(kLeadBytes));
  site.Stop();  // returns at once, though the stream has no end
  EXPECT_NE(stream.ReadToEnd(), SiteConnection::Ending::Silent);
  EXPECT_FALSE(stream.Chunked().last) << "cut short, not ended";
}

// One line per packet of ffprobe's packet entries: the kind of its stream and its decoding
// timestamp in milliseconds.
struct Packet {
  std::string kind;
  long long dts = 0;
};

std::vector<Packet> ReadPackets(const std::string& output) {
  std::vector<Packet> packets;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    packets.push_back({line.substr(0, comma), std::atoll(line.substr(comma + 1).c_str())});
  }
  return packets;
}

TEST_F(LiveStreamTest, ARealProberReadsTheStreamAsH264VideoAndAacSound) {
  // ffprobe does not check certificates unless told to, so it reads the site's https address.
  const support::ProgramRun probe = support::RunFromPath(
      {"ffprobe", "-v", "error", "-show_entries", "format=format_name:stream=codec_type,codec_name",
       "-of", "default=noprint_wrappers=1", Address("100100")});
  ASSERT_TRUE(probe.started) << probe.failure << " (scripts/install-deps.sh installs ffmpeg)";
  EXPECT_EQ(probe.exitStatus, 0);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < probe.output.size();) {
    const std::size_t end = std::min(probe.output.find('\n', at), probe.output.size());
    lines.push_back(probe.output.substr(at, end - at));
    at = end + 1;
  }
  // One codec_name and codec_type pair per stream, then the format.
  std::multiset<std::string> streams;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind("codec_name=", 0) == 0 && lines[i + 1].rfind("codec_type=", 0) == 0)
      streams.insert(lines[i + 1].substr(11) + " " + lines[i].substr(11));
  }
  EXPECT_EQ(streams, (std::multiset<std::string>{"audio aac", "video h264"})) << probe.output;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "format_name=flv"), lines.end()) << probe.output;
  // It read the stream from this site.
  bool asked = false;
  for (const demo::RecordedRequest& request : site().Requests())
    asked = asked || (request.secure && request.target == Target("100100"));
  EXPECT_TRUE(asked);
}

TEST_F(LiveStreamTest, ARealProberReadsAStretchOfTheLoopedStreamPacketByPacket) {
  site().ScriptRoom("700302", {.unpaced = true, .endAfter = milliseconds(35'000)});
  const support::ProgramRun probe =
      support::RunFromPath({"ffprobe", "-v", "error", "-show_entries", "packet=codec_type,dts",
                            "-of", "csv=p=0", site().Origin() + StreamTarget("700302")});
  ASSERT_TRUE(probe.started) << probe.failure;
  EXPECT_EQ(probe.exitStatus, 0);
  const std::vector<Packet> packets = ReadPackets(probe.output);
  std::map<std::string, long long> first, last;
  std::map<std::string, int> count;
  for (const Packet& packet : packets) {
    if (count[packet.kind]++ == 0) {
      first[packet.kind] = packet.dts;
    } else {
      EXPECT_GT(packet.dts, last[packet.kind]) << packet.kind;
    }
    last[packet.kind] = packet.dts;
  }
  ASSERT_EQ(count.size(), 2u) << probe.output.substr(0, 500);
  for (const char* kind : {"audio", "video"}) {
    SCOPED_TRACE(kind);
    EXPECT_GE(last[kind] - first[kind], 34'000) << "more than two loops of the clip";
    EXPECT_LT(last[kind] - first[kind], 35'000);
  }
  // 25 pictures a second.
  EXPECT_NEAR(count["video"], 35 * 25, 5);
}

}  // namespace
}  // namespace quillane
