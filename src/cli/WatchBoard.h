#pragma once

// How the console shows a watch of many rooms: one line on stderr per change of a room's state
// (the time, the room, what changed) and per program run on a finished part, and on a terminal a
// status block under those lines, one line per room (its state, file, size and stream time),
// redrawn in place. Events come on the console's thread; the board keeps its own order.

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "service/JobEvents.h"

namespace quillane {

class WatchBoard {
 public:
  WatchBoard(std::ostream& err, bool terminal, std::vector<std::string> rooms);

  void Apply(const JobEvent& event);
  // Redraws the status block on a terminal (the caller's clock decides how often).
  void Redraw();
  // Leaves the block as it stands, with the cursor under it.
  void Finish();

 private:
  struct Row {
    JobState state = JobState::Waiting;
    std::string file;
    RecordingProgress progress;
    int converting = 0;  // its parts being made into MP4 now
  };

  void Line(const std::string& text);
  void EraseBlock();
  void DrawBlock();

  std::ostream& err_;
  const bool terminal_;
  const std::vector<std::string> order_;
  std::map<std::string, Row> rows_;
  std::size_t drawnLines_ = 0;
};

}  // namespace quillane
