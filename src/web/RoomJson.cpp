/*
 * Builds the web page's JSON for a watched room and for a finished file by joining strings, with
 * every free text passed through JsonString so the output is UTF-8. Helpers give a state's API
 * name, milliseconds as seconds with one decimal, and a file name as a percent-encoded path
 * segment for the download address.
 */
#include "web/RoomJson.h"

#include <algorithm>

#include "app/WatchRows.h"
#include "platform/Utf8Path.h"
#include "text/CodePage.h"
#include "text/JsonString.h"

namespace quillane {

const char* StateName(JobState state) {
  switch (state) {
    case JobState::Waiting:
      return "waiting";
    case JobState::Connecting:
      return "connecting";
    case JobState::Recording:
      return "recording";
    case JobState::Reconnecting:
      return "reconnecting";
    case JobState::Stopping:
      return "stopping";
    case JobState::Elsewhere:
      return "elsewhere";
    case JobState::Stopped:
      return "stopped";
    case JobState::ReadFailed:
      return "readFailed";
  }
  // Reached only for a value outside the listed enumerators, which is shown as "waiting".
  return "waiting";
}

std::string SecondsNumber(std::chrono::milliseconds time) {
  // Negative times count as zero, and tenths are truncated, not rounded: 12345 ms gives 123
  // tenths, so "12.3"; 999 ms gives "0.9".
  const long long tenths = std::max<long long>(0, time.count()) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A UTF-8 name is encoded byte by byte, so each byte of a multi-byte character becomes its own
    // %XX, and a space becomes "%20".
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' ||
                            c == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      // The high four bits come first, in upper-case hex.
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    }
  }
  return out;
}

std::string RoomJson(const WatchedRoomView& room) {
  // An empty path means nothing has been written yet, so every progress number below is reported
  // as zero.
  const bool recorded = !room.file.empty();
  const RecordingProgress& progress = room.progress;
  const long long ms = progress.streamTime.count();
  // Bits per second come from bytes * 8 * 1000 / ms: 1,000,000 bytes over 4000 ms gives 2,000,000.
  // A stream time of zero gives 0, with no division.
  const std::uint64_t bitrate =
      recorded && ms > 0 ? progress.bytes * 8000 / static_cast<std::uint64_t>(ms) : 0;
  std::string detail = room.detail;
  if (!room.conversionProblem.empty()) {
    // The "; " separator goes in only when both texts are present.
    detail += (detail.empty() ? "" : "; ") + room.conversionProblem;
  }
  std::string json = "{\"room\":" + JsonString(room.entry.room);
  json += ",\"quality\":" + JsonString(room.entry.quality);
  json += ",\"state\":\"" + std::string(StateName(room.state)) + "\"";
  // The state cell's text is converted with GbkToUtf8 before escaping.
  json += ",\"stateText\":" + JsonString(GbkToUtf8(WatchStateCell(room)));
  json += ",\"detail\":" + JsonString(detail);
  json += ",\"file\":" + JsonString(recorded ? platform::PathToUtf8(room.file) : "");
  json += ",\"fileName\":" + JsonString(recorded ? platform::PathToUtf8(room.file.filename()) : "");
  json += ",\"bytes\":" + std::to_string(recorded ? progress.bytes : 0);
  json += ",\"streamSeconds\":" +
          SecondsNumber(recorded ? progress.streamTime : std::chrono::milliseconds{0});
  json += ",\"bitrate\":" + std::to_string(bitrate);
  json += ",\"reconnections\":" + std::to_string(recorded ? progress.reconnections : 0);
  // Any positive count of running conversions counts as true.
  json += ",\"converting\":" + std::string(room.converting > 0 ? "true" : "false");
  return json + "}";
}

std::string FileJson(const FinishedFile& file) {
  const std::string name = platform::PathToUtf8(file.path.filename());
  std::string json = "{\"id\":" + std::to_string(file.id);
  json += ",\"name\":" + JsonString(name);
  json += ",\"bytes\":" + std::to_string(file.bytes);
  json += ",\"seconds\":" + SecondsNumber(file.length);
  json +=
      ",\"url\":" + JsonString("/files/" + std::to_string(file.id) + "/" + PercentEncoded(name));
  return json + "}";
}

}  // namespace quillane
