/*
 * Maps a stream path to a room number, then answers either from that room's script or, for a
 * listed room, with the first clip broadcast since the site started. Each stream body is a
 * LiveStreamBody held by shared_ptr inside the response's nextStep closure. For a scripted room,
 * the room's schedule, the address signature and the script's switches decide the answer, and the
 * script's settings are copied into the StreamPlan the body follows.
 */
#include "LiveStream.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "BroadcastClip.h"
#include "LiveStreamBody.h"
#include "PlayerConfig.h"
#include "SiteContent.h"

namespace quillane::demo {
namespace {

using TimePoint = std::chrono::steady_clock::time_point;

constexpr std::string_view kPrefix = "/src/";
constexpr std::string_view kSuffix = ".flv";

// The stream name of a stream path ("1199100100-live-stream"); nullopt for another path.
std::optional<std::string_view> StreamNameOf(std::string_view path) {
  if (!IsLiveStreamPath(path)) return std::nullopt;
  const std::string_view file = path.substr(kPrefix.size());
  if (file.size() <= kSuffix.size() || !file.ends_with(kSuffix)) return std::nullopt;
  return file.substr(0, file.size() - kSuffix.size());
}

// Whether the page of a room without a script lists its stream.
bool IsListed(std::string_view roomNumber) {
  const std::optional<DemoRoom> room = SiteRoom(roomNumber);
  return room && ListsStreams(*room);
}

DemoResponse FlvStream(const BroadcastClip& clip, const StreamPlan& plan, TimePoint now) {
  DemoResponse response;
  response.headerLines = {"Content-Type: video/x-flv", "Cache-Control: no-cache"};
  auto body = std::make_shared<LiveStreamBody>(clip, plan, now);
  // The closure owns the body, so its state lasts across calls; each call passes the current
  // steady time.
  response.nextStep = [body] { return body->Next(std::chrono::steady_clock::now()); };
  return response;
}

std::string NotAStreamPage() {
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\">"
         "<title>直播间</title></head>\n<body><p>请在浏览器中打开直播间观看。</p></body>\n</"
         "html>\n";
}

DemoResponse ScriptedStream(ScriptedRoom& room, std::string_view streamName, std::string_view query,
                            const AntiCodeSigner& signer, TimePoint now) {
  const ScheduledState state = room.StateAt(now);
  // A room that is not live answers 404, naming the stream rather than the path.
  if (state.state != RoomState::Live) return HtmlResponse(404, NotFoundPage(streamName));
  const RoomScript& script = room.script;
  // The signature is checked only when the script limits the address's lifetime, using the
  // signer's own clock.
  if (script.addressLifetime && !signer.Admits(query, streamName, AntiCodeSigner::Clock::now()))
    return HtmlResponse(403, ErrorPage(403));
  if (script.notFlv) return HtmlResponse(200, NotAStreamPage());
  // Counted only for requests that pass the checks above. The first stream connection gets 1, so
  // with changeResolution the second clip starts from the second connection on.
  const std::uint64_t connection = ++room.streamConnections;
  StreamPlan plan;
  plan.liveSince = room.At(state.since);
  if (state.until) plan.endAt = room.At(*state.until);
  // Reset and stall times count from this connection's arrival, while the end comes from the
  // room's schedule.
  if (script.resetEvery) plan.resetAt = now + *script.resetEvery;
  if (script.stallAfter) plan.stallAt = now + *script.stallAfter;
  plan.restartTimestamps = script.restartTimestamps;
  plan.unpaced = script.unpaced;
  plan.bitRate = script.bitRate;
  plan.endAfterBytes = script.endAfterBytes;
  plan.endAfter = script.endAfter;
  plan.streamTimeSent = room.streamTimeSent;
  plan.faults = FaultsOf(script);
  const bool second = script.changeResolution && connection >= 2;
  // An HEVC script takes precedence over changeResolution.
  const BroadcastClip& clip = script.hevc ? HevcClip() : second ? SecondClip() : FirstClip();
  return FlvStream(clip, plan, now);
}

}  // namespace

bool IsLiveStreamPath(std::string_view path) {
  // "/src/" alone and "/src/a/b" do not match.
  return path.size() > kPrefix.size() && path.substr(0, kPrefix.size()) == kPrefix &&
         path.find('/', kPrefix.size()) == std::string_view::npos;
}

DemoResponse LiveStreamResponse(const DemoRequest& request, const ScriptedRooms& rooms,
                                TimePoint siteStart, TimePoint now) {
  const std::string path = request.Path();
  const std::optional<std::string_view> name = StreamNameOf(path);
  const std::optional<std::string> number =
      name ? RoomNumberOfStream(*name) : std::optional<std::string>();
  if (!number) return HtmlResponse(404, NotFoundPage(path));
  // Scripted rooms are looked up first, so a script overrides whether a room page lists the
  // stream.
  if (const std::shared_ptr<ScriptedRoom> room = rooms.Find(*number))
    return ScriptedStream(*room, *name, request.Query(), rooms.Signer(), now);
  if (!IsListed(*number)) return HtmlResponse(404, NotFoundPage(path));
  StreamPlan plan;
  plan.liveSince = siteStart;
  return FlvStream(FirstClip(), plan, now);
}

}  // namespace quillane::demo
