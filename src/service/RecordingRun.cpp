/*
 * Runs one Recorder on the calling thread, turning its start, events, progress and result into
 * events sent through emit.
 */
#include "service/RecordingRun.h"

namespace quillane {

RecordingResult RunRecording(PreparedRecording& prepared, RecordingOptions options,
                             const StopSource& stop, const EmitEvent& emit) {
  RecordingOutput& output = *prepared.output;
  Recorder recorder(std::move(prepared.source), std::move(options), output);
  emit(RecordingStarted{output.CurrentFile()});
  RecordingResult result = recorder.Run(
      stop, [&emit](const RecordingEvent& event) { emit(event); },
      [&](const RecordingProgress& progress) {
        // The current file is read at each report, so progress names whichever part is being
        // written.
        emit(Progressed{progress, output.CurrentFile()});
      });
  emit(RecordingEnded{result});
  return result;
}

}  // namespace quillane
