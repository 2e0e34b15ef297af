#include "service/JobEvents.h"

namespace quillane {

bool IsLastWord(const JobEvent& event) {
  if (std::holds_alternative<RecordingEnded>(event.what)) return true;
  if (std::holds_alternative<ConversionBegan>(event.what)) return true;
  if (std::holds_alternative<ConversionEnded>(event.what)) return true;
  // A file finished while the job ends: it is there whatever the stop showed.
  if (const auto* told = std::get_if<RecordingEvent>(&event.what)) {
    return std::holds_alternative<PartFinished>(*told);
  }
  const auto* state = std::get_if<StateChanged>(&event.what);
  return state != nullptr && state->state == JobState::Stopped;
}

}  // namespace quillane
