#pragma once

// The end of a console command that records: the parts already finished are made into MP4 before
// it exits, and what their conversions say is shown as it happens, not all at once at the end.

#include "service/EventQueue.h"
#include "service/RecordingService.h"

namespace quillane {

// Runs `queue`'s events until every part finished so far is converted.
void WaitForConversions(RecordingService& service, EventQueue& queue);

}  // namespace quillane
