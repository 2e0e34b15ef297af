#pragma once

// One recording run on the calling thread, its callbacks turned into the service's events: it
// started (its first file), what the recorder tells, how far it has come, how it ended.

#include <functional>

#include "http/StopSource.h"
#include "service/JobEvents.h"
#include "service/JobFactory.h"

namespace quillane {

using EmitEvent = std::function<void(JobEventValue)>;

// Records until the end (the recorder's) or `stop`; RecordingEnded is the last event emitted.
RecordingResult RunRecording(PreparedRecording& prepared, RecordingOptions options,
                             const StopSource& stop, const EmitEvent& emit);

}  // namespace quillane
