// The streams the room pages list: the site itself serves them, as a live stream arrives (the
// leading tags at once, the rest at the clip's own pace), and a real prober reads them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DemoClip.h"
#include "FlvTags.h"
#include "LiveStream.h"
#include "PlayerConfig.h"
#include "SiteConnection.h"
#include "SiteContent.h"
#include "support/LocalSite.h"
#include "support/ProgramRun.h"

namespace quillane {
namespace {

using demo_test::SiteConnection;

// The clip's header and tags through its first key frame picture: what a new viewer gets at
// once, so that a player can start.
std::size_t LeadingBytes() {
  const std::optional<demo::FlvFile> clip = demo::ReadFlv(demo::DemoClip());
  if (!clip) return 0;
  std::size_t bytes = clip->header.size();
  for (const demo::FlvTag& tag : clip->tags) {
    bytes += tag.bytes.size();
    if (tag.videoKeyFrame) break;
  }
  return bytes;
}

std::string StatusLine(const std::string& head) {
  return head.substr(0, head.find("\r\n"));
}

class LiveStreamTest : public support::LocalSiteTest {
 protected:
  // The address the program lists for a room (its last "AL" entry), and its path and query.
  std::string Address(const char* room) {
    return demo::ExpectedAlAddress(*demo::SiteRoom(room), site().Origin());
  }
  std::string Target(const char* room) { return Address(room).substr(site().Origin().size()); }
};

TEST_F(LiveStreamTest, TheClipIsFifteenSecondsOfFlvWithVideoAndSound) {
  const std::optional<demo::FlvFile> clip = demo::ReadFlv(demo::DemoClip());
  ASSERT_TRUE(clip.has_value());
  ASSERT_GE(clip->tags.size(), 3u);
  EXPECT_EQ(clip->tags[0].type, 18) << "the metadata comes first";
  std::map<std::uint8_t, std::uint32_t> last;  // the latest timestamp of each kind of tag
  for (const demo::FlvTag& tag : clip->tags) {
    EXPECT_GE(tag.timestamp, last[tag.type]) << "timestamps rise within each kind";
    last[tag.type] = tag.timestamp;
  }
  for (const std::uint8_t type : {std::uint8_t{8}, std::uint8_t{9}}) {
    SCOPED_TRACE(type);
    EXPECT_GE(last[type], 14500u);
    EXPECT_LE(last[type], 15500u);
  }
  EXPECT_TRUE(std::any_of(clip->tags.begin(), clip->tags.end(),
                          [](const demo::FlvTag& tag) { return tag.videoKeyFrame; }));
  // A few hundred kilobytes: small enough to build into the site.
  EXPECT_LT(demo::DemoClip().size(), 1024u * 1024);
}

TEST_F(LiveStreamTest, TheLeadingTagsGoOutAtOnceAndEveryLaterTagWhenItsTimestampIsDue) {
  const demo::DemoResponse response = demo::LiveStreamResponse("/src/1199100100-live-stream.flv");
  EXPECT_EQ(response.status, 200);
  EXPECT_NE(std::find(response.headerLines.begin(), response.headerLines.end(),
                      "Content-Type: video/x-flv"),
            response.headerLines.end());
  EXPECT_FALSE(response.contentLength.has_value()) << "a live stream has no length";
  ASSERT_TRUE(response.piece && response.pieceDue);

  // At once: the header, the metadata, both codec configurations and the first key frame.
  const std::optional<demo::FlvFile> leading = demo::ReadFlv(response.body);
  ASSERT_TRUE(leading.has_value());
  EXPECT_EQ(response.body.size(), LeadingBytes());
  std::set<std::uint8_t> kinds;
  for (const demo::FlvTag& tag : leading->tags)
    kinds.insert(tag.type);
  EXPECT_EQ(kinds, (std::set<std::uint8_t>{8, 9, 18}));
  ASSERT_FALSE(leading->tags.empty());
  EXPECT_TRUE(leading->tags.back().videoKeyFrame);
  const std::uint32_t start = leading->tags.back().timestamp;

  // Then one tag a piece, each due when its timestamp says, counted from the key frame.
  const std::optional<demo::FlvFile> clip = demo::ReadFlv(demo::DemoClip());
  ASSERT_TRUE(clip.has_value());
  std::string sent = response.body;
  std::chrono::milliseconds latest{0};
  std::size_t index = 0;
  for (; const std::optional<std::string> piece = response.piece(index); ++index) {
    SCOPED_TRACE(index);
    const demo::FlvTag& tag = clip->tags.at(leading->tags.size() + index);
    ASSERT_EQ(*piece, tag.bytes);
    EXPECT_EQ(response.pieceDue(index), std::chrono::milliseconds(tag.timestamp - start));
    latest = std::max(latest, response.pieceDue(index));
    sent += *piece;
  }
  EXPECT_EQ(leading->tags.size() + index, clip->tags.size());
  EXPECT_TRUE(sent == demo::DemoClip()) << "the stream is the whole clip, in order";
  EXPECT_GE(latest.count(), 14500) << "the last tags are due at the clip's end";
}

TEST_F(LiveStreamTest, TheRoomsAddressArrivesOverHttpsAsTheWholeClip) {
  SiteConnection stream(site().Port(), site().CaFile());
  ASSERT_EQ(stream.Failure(), "");
  ASSERT_TRUE(stream.Get(Target("100100")));
  ASSERT_TRUE(stream.ReadBody(LeadingBytes()));
  const std::string head = stream.Head();
  EXPECT_EQ(StatusLine(head), "HTTP/1.1 200 OK");
  EXPECT_NE(head.find("\r\nContent-Type: video/x-flv\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("Content-Length"), std::string::npos) << "the connection's end ends it";
  EXPECT_NE(head.find("\r\nConnection: close\r\n"), std::string::npos) << head;
  // The leading tags open the body. (That the rest waits for its time is the response's
  // schedule above, and the site keeps a schedule: see PacedPiecesTest.)
  EXPECT_EQ(stream.Body().substr(0, 3), "FLV");
  EXPECT_EQ(stream.Body().substr(0, LeadingBytes()), demo::DemoClip().substr(0, LeadingBytes()));

  stream.ReadToEnd();
  const std::string body = stream.Body();
  ASSERT_EQ(body.size(), demo::DemoClip().size());
  EXPECT_TRUE(body == demo::DemoClip());
  const std::optional<demo::FlvFile> received = demo::ReadFlv(body);
  ASSERT_TRUE(received.has_value());
  std::uint32_t highest = 0;
  for (const demo::FlvTag& tag : received->tags)
    highest = std::max(highest, tag.timestamp);
  EXPECT_GE(highest, 14500u) << "the timestamps rise to the clip's duration";
}

TEST_F(LiveStreamTest, EveryLiveRoomPageListsAnAddressOnTheSiteThatGivesTheStream) {
  // A room of the front page, a room of a live list, and a room whose configuration the program
  // cannot read whole (its page still names the address).
  const std::string written =
      "sFlvUrl: \"https:\\/\\/127.0.0.1:" + std::to_string(site().Port()) + "\\/src\"";
  for (const char* room : {"lpl", "100100", "801000", "520520"}) {
    SCOPED_TRACE(room);
    SiteConnection page(site().Port(), site().CaFile());
    ASSERT_TRUE(page.Get(std::string("/") + room));
    page.ReadToEnd();
    EXPECT_EQ(StatusLine(page.Head()), "HTTP/1.1 200 OK");
    const std::string body = page.Body();
    const std::size_t at = body.find(written);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(body.find(written, at + 1), std::string::npos) << "only the last AL entry";

    const std::string address = Address(room);
    EXPECT_EQ(address.rfind(site().Origin() + "/src/1199" + room + "-live-stream.flv?wsSecret=", 0),
              0u)
        << address;
    EXPECT_NE(address.find("&wsTime="), std::string::npos) << address;
    SiteConnection stream(site().Port(), site().CaFile());
    ASSERT_TRUE(stream.Get(Target(room)));
    ASSERT_TRUE(stream.ReadBody(LeadingBytes()));
    EXPECT_EQ(StatusLine(stream.Head()), "HTTP/1.1 200 OK");
    EXPECT_EQ(stream.Body().substr(0, LeadingBytes()), demo::DemoClip().substr(0, LeadingBytes()));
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    SiteConnection connection(site().Port(), site().CaFile());
    ASSERT_TRUE(connection.Get(c.target));
    ASSERT_TRUE(connection.ReadBody(0));
    EXPECT_EQ(StatusLine(connection.Head()), c.status);
  }
}

TEST(LiveStreamEnd, StoppingTheSiteCutsAStreamShort) {
  demo::DemoSite site;
  SiteConnection stream(site.Port(), site.CaFile());
  ASSERT_TRUE(stream.Get("/src/1199100100-live-stream.flv"));
  ASSERT_TRUE(stream.ReadBody(LeadingBytes()));
  site.Stop();  // returns at once, not when the clip has played out
  stream.ReadToEnd();
  EXPECT_GE(stream.Body().size(), LeadingBytes());
  EXPECT_LT(stream.Body().size(), demo::DemoClip().size());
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

}  // namespace
}  // namespace quillane
