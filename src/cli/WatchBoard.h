#pragma once

// How the console shows a watch of many rooms: one line on stderr per change of a room's state
// (the time, the room, what changed), and on a terminal a status block under those lines, one
// line per room (its state, file, size and stream time), redrawn in place. Reports come from the
// rooms' threads; the board keeps its own order.

#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "record/Watcher.h"

namespace quillane {

class WatchBoard {
 public:
  WatchBoard(std::ostream& err, bool terminal, std::vector<std::string> rooms);

  void Change(const WatchChange& change);
  void Progress(const WatchProgress& progress);
  // Redraws the status block on a terminal (the caller's clock decides how often).
  void Redraw();
  // Leaves the block as it stands, with the cursor under it.
  void Finish();

  // The line of a change, without the time: "100100 recording 100100/100100-....flv".
  static std::string ChangeText(const WatchChange& change);

 private:
  struct Row {
    WatchState state = WatchState::Waiting;
    std::string file;
    RecordingProgress progress;
  };

  void EraseBlock();
  void DrawBlock();

  std::ostream& err_;
  const bool terminal_;
  const std::vector<std::string> order_;
  std::mutex mutex_;
  std::map<std::string, Row> rows_;
  std::size_t drawnLines_ = 0;
};

}  // namespace quillane
