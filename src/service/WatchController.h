#pragma once

// The watched rooms of a front end that keeps a list (the window): the rooms of the saved watch
// list (the file the console's watch reads and writes too), each watched through the service
// while the front end runs; what the service tells of them applied to one view per room. Called
// on the front end's thread only; its events come there through the executor it subscribed with.

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "service/RecordingService.h"
#include "service/WatchList.h"
#include "service/WatchPlan.h"

namespace quillane {

// A watched room as a front end knows it from the service's events.
struct WatchedRoomView {
  WatchEntry entry;
  JobState state = JobState::Waiting;
  std::string detail;             // why it failed, or why its last recording ended
  std::string note;               // while it records: a substituted quality, in its one wording
  std::filesystem::path file;     // the file of its recording, the last one after it ended
  RecordingProgress progress;     // of its recording
  JobId job = 0;                  // its watch (while Stopping, the one that ends); 0 when stopped
  bool watchAgain = false;        // added again while Stopping: watched once that has ended
  int converting = 0;             // its parts being made into MP4 now
  std::string conversionProblem;  // why the last part's MP4 could not be made; empty when it was
};

class WatchController {
 public:
  // `listPath`: the saved list (nullopt: none is kept).
  WatchController(RecordingService& service, WatchPlan plan,
                  std::optional<std::filesystem::path> listPath);
  ~WatchController();  // StopAll()
  WatchController(const WatchController&) = delete;
  WatchController& operator=(const WatchController&) = delete;

  // Reads the saved list and watches every room in it.
  void Start();
  // What is done with the parts of every watch that finish from now on.
  void SetConversion(PartConversion conversion);

  const std::vector<WatchedRoomView>& Rooms() const { return rooms_; }
  // What went wrong with the saved list (it could not be read or written); empty when nothing.
  const std::string& Problem() const { return problem_; }

  // Adds the room to the list and watches it. A room already there keeps its quality and, while
  // it records, its recording; a stopped one is watched again.
  void Add(const WatchEntry& entry);
  // Asks the room's watch to end (its recording is finished cleanly) and returns at once: the
  // room says Stopping until its watch has ended, then Stopped; it stays listed.
  void Stop(const std::string& room);
  // Stop(), and the room leaves the list at once (its recording is finished in the background).
  void Remove(const std::string& room);
  // Whether a room records now (or seeks its stream again).
  bool Recording() const;
  // Ends every recording cleanly and stops watching; returns when all have ended.
  void StopAll();

  // Reads the saved list again and follows it: a room another program added is watched, one it
  // removed is stopped and leaves the view. True when a room came or went.
  bool Follow();

  // One of the service's events: true when it changed a room's view.
  bool Apply(const JobEvent& event);

 private:
  WatchedRoomView* Find(const std::string& room);
  void StopWatching(WatchedRoomView& room);
  void WatchNow(WatchedRoomView& room);
  void SaveChange(const RoomsChange& change);

  RecordingService& service_;
  WatchPlan plan_;
  const std::optional<std::filesystem::path> listPath_;
  std::vector<WatchedRoomView> rooms_;
  std::vector<JobId> leaving_;  // the watches of rooms removed from the list, still ending
  std::set<JobId> started_;     // every watch this controller started: their parts are its rooms'
  std::string problem_;
  bool listWritable_ = true;  // false when the saved list is there but could not be used
};

}  // namespace quillane
