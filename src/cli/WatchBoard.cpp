#include "cli/WatchBoard.h"

#include <ctime>

#include "platform/LocalTime.h"
#include "platform/Utf8Path.h"
#include "record/ProgressFigures.h"

namespace quillane {
namespace {

std::string ClockTime() {
  const std::tm local = platform::LocalTime(std::time(nullptr));
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

const char* StateName(WatchState state) {
  switch (state) {
    case WatchState::Waiting:
      return "watching";
    case WatchState::Recording:
      return "recording";
    case WatchState::Reconnecting:
      return "reconnecting";
    case WatchState::Stopped:
      return "stopped";
    case WatchState::ReadFailed:
      return "cannot read the room page";
  }
  return "";
}

}  // namespace

WatchBoard::WatchBoard(std::ostream& err, bool terminal, std::vector<std::string> rooms)
    : err_(err), terminal_(terminal), order_(std::move(rooms)) {}

std::string WatchBoard::ChangeText(const WatchChange& change) {
  std::string text = change.room + " " + StateName(change.state);
  const std::string file = platform::PathToUtf8(change.file);
  switch (change.state) {
    case WatchState::Recording:
      return text + " " + file + (change.detail.empty() ? "" : " (" + change.detail + ")");
    case WatchState::Reconnecting:
      return text + " (" + change.detail + ") " + file;
    case WatchState::ReadFailed:
      return text + ": " + change.detail;
    case WatchState::Waiting:
      // After a recording, why it ended.
      if (!change.detail.empty()) return change.room + " ended (" + change.detail + "); watching";
      return text;
    case WatchState::Stopped:
      break;
  }
  return text;
}

void WatchBoard::Change(const WatchChange& change) {
  const std::lock_guard lock(mutex_);
  Row& row = rows_[change.room];
  row.state = change.state;
  if (change.state == WatchState::Recording) {
    row.file = platform::PathToUtf8(change.file);
    row.progress = {};
  }
  EraseBlock();
  err_ << "quillane-cli: " << ClockTime() << ' ' << ChangeText(change) << '\n';
  DrawBlock();
  err_.flush();
}

void WatchBoard::Progress(const WatchProgress& progress) {
  const std::lock_guard lock(mutex_);
  Row& row = rows_[progress.room];
  row.file = platform::PathToUtf8(progress.file);
  row.progress = progress.progress;
}

void WatchBoard::Redraw() {
  const std::lock_guard lock(mutex_);
  EraseBlock();
  DrawBlock();
  err_.flush();
}

void WatchBoard::Finish() {
  const std::lock_guard lock(mutex_);
  drawnLines_ = 0;
  err_.flush();
}

void WatchBoard::EraseBlock() {
  for (; drawnLines_ > 0; --drawnLines_)
    err_ << "\x1b[1A\x1b[2K";  // up one line, and clear it
}

void WatchBoard::DrawBlock() {
  if (!terminal_ || order_.empty()) return;
  // A row wider than the terminal would wrap onto a line the next erase does not count: rows are
  // drawn with wrapping off, cut at the right edge.
  err_ << "\x1b[?7l";
  for (const std::string& room : order_) {
    const auto found = rows_.find(room);
    const Row row = found != rows_.end() ? found->second : Row{};
    std::string line = "  " + room + "  " + StateName(row.state);
    if (row.state == WatchState::Recording || row.state == WatchState::Reconnecting) {
      line += "  " + row.file + "  " + SizeFigure(row.progress.bytes) + "  " +
              StreamTimeFigure(row.progress.streamTime);
    }
    err_ << line << '\n';
    ++drawnLines_;
  }
  err_ << "\x1b[?7h";
}

}  // namespace quillane
