#include "LiveStream.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "DemoClip.h"
#include "FlvTags.h"
#include "PlayerConfig.h"
#include "SiteContent.h"

namespace quillane::demo {
namespace {

constexpr std::string_view kPrefix = "/src/";
constexpr std::string_view kSuffix = ".flv";

// The clip read once; nullopt only if the built-in bytes were not an FLV file.
const std::optional<FlvFile>& Clip() {
  static const std::optional<FlvFile> clip = ReadFlv(DemoClip());
  return clip;
}

// How many tags go out at once: up to and including the first video key frame, so that a
// player can start at once, as live servers start a new viewer at a key frame.
std::size_t LeadingTagCount(const FlvFile& file) {
  for (std::size_t i = 0; i < file.tags.size(); ++i) {
    if (file.tags[i].videoKeyFrame) return i + 1;
  }
  return file.tags.size();
}

// Whether a room page lists the stream name.
bool IsListed(std::string_view streamName) {
  const std::optional<std::string> number = RoomNumberOfStream(streamName);
  if (!number) return false;
  const std::optional<DemoRoom> room = SiteRoom(*number);
  return room && ListsStreams(*room);
}

DemoResponse StreamOfClip(const FlvFile& clip) {
  DemoResponse response;
  response.headerLines = {"Content-Type: video/x-flv", "Cache-Control: no-cache"};
  const std::size_t leading = LeadingTagCount(clip);
  response.body = clip.header;
  for (std::size_t i = 0; i < leading; ++i)
    response.body += clip.tags[i].bytes;
  const std::uint32_t start = leading > 0 ? clip.tags[leading - 1].timestamp : 0;
  response.piece = [&clip, leading](std::size_t index) -> std::optional<std::string> {
    if (index >= clip.tags.size() - leading) return std::nullopt;
    return std::string(clip.tags[leading + index].bytes);
  };
  response.pieceDue = [&clip, leading, start](std::size_t index) {
    const std::uint32_t timestamp = clip.tags[leading + index].timestamp;
    return std::chrono::milliseconds(timestamp > start ? timestamp - start : 0);
  };
  return response;
}

}  // namespace

bool IsLiveStreamPath(std::string_view path) {
  return path.size() > kPrefix.size() && path.substr(0, kPrefix.size()) == kPrefix &&
         path.find('/', kPrefix.size()) == std::string_view::npos;
}

DemoResponse LiveStreamResponse(std::string_view path) {
  const std::string_view file = path.substr(std::min(path.size(), kPrefix.size()));
  const bool named = IsLiveStreamPath(path) && file.size() > kSuffix.size() &&
                     file.substr(file.size() - kSuffix.size()) == kSuffix;
  if (!named || !IsListed(file.substr(0, file.size() - kSuffix.size())))
    return HtmlResponse(404, NotFoundPage(path));
  if (!Clip()) return HtmlResponse(500, ErrorPage(500));
  return StreamOfClip(*Clip());
}

}  // namespace quillane::demo
