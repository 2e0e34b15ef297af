#pragma once

// Recording from the window: which row of 源地址 a recording takes, the name its save dialog
// suggests, and the line the strip under 源地址 shows while it runs and when it has ended.

#include <ctime>
#include <optional>
#include <string>

#include "app/ProgramState.h"
#include "app/WindowOperations.h"
#include "record/RecordingEvents.h"
#include "room/RoomResult.h"
#include "text/Text.h"

namespace quillane {

struct RecordingRequest {
  Text room;  // the room whose rows 源地址 lists
  StreamRow row;
};

// The selected row of 源地址, when one is selected and its address may be recorded (http or
// https: the address comes from the site).
std::optional<RecordingRequest> RecordingToStart(const ProgramState& state,
                                                 WindowOperations& window);

// The save dialog's suggestion, UTF-8: "{room}-{date}-{time}.flv" for a start at `start`.
std::string SuggestedRecordingName(const RecordingRequest& request, const std::tm& start);

// While it runs: "录制中  100100  超清  1.25 MB  0:07  重连 2 次", and "，重连中…" while the
// stream is being sought again; then what the file told last, if anything.
Text RecordingLine(const RecordingRequest& request, const RecordingProgress& progress,
                   bool reconnecting, const std::optional<FileNotice>& notice = std::nullopt);

// When it has ended: why, and the file: "录制已结束（房间已下播）：100100-20261213-101500.flv".
// `file` is the name of the last file, UTF-8; empty when nothing was recorded.
Text RecordingEndLine(const RecordingResult& result, const std::string& file);

}  // namespace quillane
