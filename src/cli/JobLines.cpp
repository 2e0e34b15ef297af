/*
 * Turns the service's events into single English lines for the console: a recording's end, a state
 * name, a room's state change, a finished part's program run and a conversion's start or end.
 * Paths go through PathToUtf8, so each line is UTF-8.
 */
#include "cli/JobLines.h"

#include "platform/Utf8Path.h"

namespace quillane {

// The four ordinary ends have fixed words; the failure ends fall through and show the reason the
// recording gave, as is.
std::string ConsoleEndText(RecordingEnd end, const std::string& reason) {
  switch (end) {
    case RecordingEnd::RoomOffline:
      return "the room went offline";
    case RecordingEnd::Stopped:
      return "stopped";
    case RecordingEnd::DurationReached:
      return "the duration was reached";
    case RecordingEnd::StreamEnded:
      return "the stream ended";
    case RecordingEnd::GaveUp:
    case RecordingEnd::StreamFailed:
    case RecordingEnd::Unreadable:
    case RecordingEnd::WriteFailed:
      break;
  }
  return reason;
}

const char* ConsoleStateName(JobState state) {
  switch (state) {
    case JobState::Waiting:
      return "watching";
    case JobState::Connecting:
      return "connecting";
    case JobState::Recording:
      return "recording";
    case JobState::Reconnecting:
      return "reconnecting";
    case JobState::Stopping:
      return "stopping";
    case JobState::Elsewhere:
      return "recorded elsewhere";
    case JobState::Stopped:
      return "stopped";
    case JobState::ReadFailed:
      return "cannot read the room page";
  }
  // Reached only for a value outside the listed states.
  return "";
}

std::string StateLine(const std::string& room, const StateChanged& change) {
  std::string text = room + " " + ConsoleStateName(change.state);
  const std::string file = platform::PathToUtf8(change.file);
  switch (change.state) {
    case JobState::Recording: {
      text += " " + file;
      // Note and reason are joined by "; ", e.g. note "n" and reason "r" give "100100 recording
      // FILE (n; r)"; with neither, no parentheses are added.
      std::string aside = change.note;
      if (!change.reason.empty()) aside += (aside.empty() ? "" : "; ") + change.reason;
      return aside.empty() ? text : text + " (" + aside + ")";
    }
    case JobState::Connecting:
      return text + " " + file;
    case JobState::Reconnecting:
      return text + " (" + change.reason + ") " + file;
    case JobState::ReadFailed:
      return text + ": " + change.reason;
    case JobState::Elsewhere:
      return text + " (" + change.reason + ")";
    case JobState::Waiting:
      // After a recording, why it ended.
      if (change.ended) {
        // A Waiting change that carries an end reads like "100100 ended (stopped); watching".
        return room + " ended (" + ConsoleEndText(*change.ended, change.reason) + "); watching";
      }
      return text;
    case JobState::Stopping:
    // Stopping and Stopped add nothing to "ROOM NAME".
    case JobState::Stopped:
      break;
  }
  return text;
}

std::string HookLine(const HookRan& ran) {
  std::string line = "on-part-done: " + ran.program + " " + ran.end.how + " (" +
                     platform::PathToUtf8(ran.file) + ")";
  // Trailing line breaks are cut first so the joined text does not end in a separator; then
  // "a\r\nb\n" becomes "a | b".
  std::string errors = ran.end.errors;
  while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r'))
    errors.pop_back();
  if (errors.empty()) return line;
  // One line in the log: its lines joined.
  line += ": ";
  for (const char c : errors) {
    if (c == '\r') continue;
    line += c == '\n' ? std::string(" | ") : std::string(1, c);
  }
  return line;
}

std::string ConversionLine(const ConversionBegan& began) {
  return "converting " + platform::PathToUtf8(began.flv) + " to MP4";
}

std::string ConversionLine(const ConversionEnded& ended) {
  if (ended.failure) {
    return "no MP4 of " + platform::PathToUtf8(ended.flv) + " (" + *ended.failure +
           "); the FLV is kept";
  }
  std::string line = "MP4 made: " + platform::PathToUtf8(ended.mp4);
  // When the FLV was kept, its text is added in parentheses.
  if (ended.flvKept) line += " (" + *ended.flvKept + ")";
  return line;
}

}  // namespace quillane
