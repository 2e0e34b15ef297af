/*
 * Keeps one Row per room from job events and prints a timed line per state change, hook run or
 * conversion step. On a terminal, a block of one line per watched room sits below those lines.
 * Each printed line first erases the block by the count of lines it drew and then draws it again,
 * keeping it at the bottom.
 */
#include "cli/WatchBoard.h"

#include <algorithm>

#include "cli/ConsoleText.h"
#include "cli/JobLines.h"
#include "platform/Utf8Path.h"
#include "record/ProgressFigures.h"

namespace quillane {

WatchBoard::WatchBoard(std::ostream& err, bool terminal, std::vector<std::string> rooms)
    : err_(err), terminal_(terminal), order_(std::move(rooms)) {}

void WatchBoard::Apply(const JobEvent& event) {
  if (const auto* change = std::get_if<StateChanged>(&event.what)) {
    // operator[] makes a row for any room named in an event, but only rooms in order_ are drawn.
    Row& row = rows_[event.room];
    row.state = change->state;
    if (change->state == JobState::Connecting || change->state == JobState::Recording) {
      const std::string file = platform::PathToUtf8(change->file);
      // A new file name resets progress, so the size and time shown belong to the current part.
      if (file != row.file) row.progress = {};
      row.file = file;
    }
    Line(StateLine(event.room, *change));
  } else if (const auto* progressed = std::get_if<Progressed>(&event.what)) {
    Row& row = rows_[event.room];
    row.file = platform::PathToUtf8(progressed->file);
    row.progress = progressed->progress;
  } else if (const auto* ran = std::get_if<HookRan>(&event.what)) {
    Line(HookLine(*ran));
  } else if (const auto* began = std::get_if<ConversionBegan>(&event.what)) {
    ++rows_[event.room].converting;
    Line(ConversionLine(*began));
  } else if (const auto* converted = std::get_if<ConversionEnded>(&event.what)) {
    Row& row = rows_[event.room];
    // Clamped at 0, so an end without a seen beginning cannot leave a negative count.
    row.converting = std::max(0, row.converting - 1);
    Line(ConversionLine(*converted));
  }
}

void WatchBoard::Line(const std::string& text) {
  EraseBlock();
  ConsoleLine(err_) << ClockTime() << ' ' << text << '\n';
  DrawBlock();
  err_.flush();
}

void WatchBoard::Redraw() {
  EraseBlock();
  DrawBlock();
  err_.flush();
}

void WatchBoard::Finish() {
  // Forgetting the drawn count leaves the block on screen; a later erase will not remove it.
  drawnLines_ = 0;
  err_.flush();
}

void WatchBoard::EraseBlock() {
  for (; drawnLines_ > 0; --drawnLines_)
    err_ << "\x1b[1A\x1b[2K";  // up one line, and clear it
}

void WatchBoard::DrawBlock() {
  // With no terminal or no rooms nothing is drawn, drawnLines_ stays 0, and EraseBlock writes
  // nothing.
  if (!terminal_ || order_.empty()) return;
  // A row wider than the terminal would wrap onto a line the next erase does not count: rows are
  // drawn with wrapping off, cut at the right edge.
  err_ << "\x1b[?7l";
  for (const std::string& room : order_) {
    const auto found = rows_.find(room);
    // A room with no events yet shows as Waiting with no file.
    const Row row = found != rows_.end() ? found->second : Row{};
    std::string line = "  " + room + "  " + ConsoleStateName(row.state);
    if (row.state == JobState::Connecting || row.state == JobState::Recording ||
        row.state == JobState::Reconnecting) {
      line += "  " + row.file + "  " + SizeFigure(row.progress.bytes) + "  " +
              StreamTimeFigure(row.progress.streamTime);
    }
    if (row.converting > 0) line += "  converting to MP4";
    err_ << line << '\n';
    ++drawnLines_;
  }
  err_ << "\x1b[?7h";
}

}  // namespace quillane
