/*
 * Formats a recording's progress and writes it to stderr. On a terminal, Draw rewrites one line in
 * place after a carriage return and pads with blanks over a longer earlier line, while Note and
 * Finish end that line with a break. drawn_ throttles Update to one drawing per 250 ms, and
 * statusShown_ lets the Update after a Status replace it at once. Off a terminal, only Note and
 * Finish write anything.
 */
#include "cli/ProgressLine.h"

#include <cstdio>

#include "cli/ConsoleText.h"

namespace quillane {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

// Units are decimal: 1,250,000 gives "1.25 MB", 310,000 gives "310 kB" and 999 gives "999 B".
std::string Size(double bytes, const char* unit) {
  char text[32];
  if (bytes >= 1e6) {
    std::snprintf(text, sizeof text, "%.2f M%s", bytes / 1e6, unit);
  } else if (bytes >= 1e3) {
    std::snprintf(text, sizeof text, "%.0f k%s", bytes / 1e3, unit);
  } else {
    std::snprintf(text, sizeof text, "%.0f %s", bytes, unit);
  }
  return text;
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, bool terminal)
    : err_(err), terminal_(terminal), started_(Clock::now()) {}

std::string ProgressLine::Text(std::uint64_t bytes, std::chrono::milliseconds streamTime,
                               std::chrono::milliseconds elapsed) {
  // Minutes are not folded into hours: 3,700,000 ms gives "61:40".
  const long long seconds = streamTime.count() / 1000;
  char time[32];
  std::snprintf(time, sizeof time, "%lld:%02lld", seconds / 60, seconds % 60);
  // This is the average rate since the start, and it is zero while no time has passed.
  const double rate = elapsed.count() > 0 ? static_cast<double>(bytes) * 1000.0 /
                                                static_cast<double>(elapsed.count())
                                          : 0.0;
  return Size(static_cast<double>(bytes), "B") + ", " + time + " of stream, " + Size(rate, "B/s");
}

std::chrono::milliseconds ProgressLine::Elapsed() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_);
}

void ProgressLine::Draw(std::string line) {
  const std::size_t width = line.size();
  // Blanks over what is left of a longer line before.
  if (width < drawnWidth_) line.append(drawnWidth_ - width, ' ');
  // The unpadded width is kept, since the blanks need not be covered again.
  drawnWidth_ = width;
  err_ << '\r' << line << std::flush;
}

void ProgressLine::Update(std::uint64_t bytes, std::chrono::milliseconds streamTime) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  if (!statusShown_ && now - drawn_ < kRedrawEvery) return;
  statusShown_ = false;
  drawn_ = now;
  Draw(std::string(kConsolePrefix) + "recording " + Text(bytes, streamTime, Elapsed()));
}

void ProgressLine::Status(const std::string& text) {
  if (!terminal_) return;
  statusShown_ = true;
  Draw(std::string(kConsolePrefix) + text);
}

void ProgressLine::Note(const std::string& line) {
  std::string text = std::string(kConsolePrefix) + line;
  if (terminal_) {
    if (text.size() < drawnWidth_) text.append(drawnWidth_ - text.size(), ' ');
    err_ << '\r';
    drawnWidth_ = 0;
    // Resetting drawn_ lets the next Update draw at once under the note.
    drawn_ = {};
  }
  err_ << text << '\n' << std::flush;
}

void ProgressLine::Finish(std::uint64_t bytes, std::chrono::milliseconds streamTime) {
  std::string line = std::string(kConsolePrefix) + "recorded " + Text(bytes, streamTime, Elapsed());
  if (terminal_) {
    if (line.size() < drawnWidth_) line.append(drawnWidth_ - line.size(), ' ');
    err_ << '\r';
  }
  err_ << line << '\n' << std::flush;
}

}  // namespace quillane
