#pragma once

// The one place a recording is wired: the room's lookup and the stream's fetch with the
// connection settings, and the output plan with the room and the quality it records. Recordings
// started by hand and watched rooms are made here alike.

#include <memory>
#include <string>

#include "http/ConnectionSettings.h"
#include "record/Recorder.h"
#include "record/RecordingOutput.h"
#include "room/RoomResult.h"

namespace quillane {

// A recording ready to run: where it reads and where it writes.
struct PreparedRecording {
  RecordingSource source;
  std::unique_ptr<RecordingOutput> output;  // check Good(): its first file may not open
};

class JobFactory {
 public:
  explicit JobFactory(ConnectionSettings settings) : settings_(std::move(settings)) {}

  const ConnectionSettings& Settings() const { return settings_; }

  // Looks the room up (code page 936, as the site takes it).
  RoomResult LookUp(const Text& room) const;

  // `row` of `room`, into files named by `plan` (its room and quality are filled in here).
  PreparedRecording Prepare(const Text& room, const StreamRow& row, OutputPlan plan) const;

 private:
  ConnectionSettings settings_;
};

}  // namespace quillane
