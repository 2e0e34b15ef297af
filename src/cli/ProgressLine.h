#pragma once

// The progress line of a recording on stderr: bytes, the stream's own time and the rate. On a
// terminal it is redrawn in place a few times a second; elsewhere (a log, a pipe) it is written
// once, when the recording ends.

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace quillane {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressLine(std::ostream& err, bool terminal);

  // The recording's state now; redraws on a terminal when the last drawing is old enough.
  void Update(std::uint64_t bytes, std::chrono::milliseconds streamTime);
  // The final line, with its line break.
  void Finish(std::uint64_t bytes, std::chrono::milliseconds streamTime);
  // A line of its own (an event of the recording), above the progress line on a terminal.
  void Note(const std::string& line);
  // On a terminal, what the recording is doing instead of receiving, until the next Update
  // (which comes once the stream brings something again).
  void Status(const std::string& text);

  // "1.25 MB, 0:07 of stream, 310 kB/s"
  static std::string Text(std::uint64_t bytes, std::chrono::milliseconds streamTime,
                          std::chrono::milliseconds elapsed);

 private:
  std::chrono::milliseconds Elapsed() const;
  void Draw(std::string line);

  std::ostream& err_;
  bool terminal_;
  Clock::time_point started_;
  Clock::time_point drawn_{};
  std::size_t drawnWidth_ = 0;
  bool statusShown_ = false;  // a status is drawn: the next update replaces it at once
};

}  // namespace quillane
