/*
 * Builds a ready recording from the held connection settings. The plan is given the room and
 * quality as UTF-8, and the source a lookup and a fetch bound to copies of those settings.
 */
#include "service/JobFactory.h"

#include "room/RoomStreamResolver.h"
#include "text/CodePage.h"

namespace quillane {

RoomResult JobFactory::LookUp(const Text& room) const {
  return ResolveRoom(settings_, room);
}

PreparedRecording JobFactory::Prepare(const Text& room, const StreamRow& row,
                                      OutputPlan plan) const {
  // The room and quality arrive in code page 936; the files' names take them as UTF-8.
  plan.room = GbkToUtf8(room);
  plan.quality = GbkToUtf8(row.quality);
  PreparedRecording prepared;
  prepared.output = std::make_unique<RecordingOutput>(std::move(plan));
  prepared.source.address = row.address;
  prepared.source.quality = row.quality;
  // Copies: a recording may outlive the factory's caller, never the settings it was made with.
  prepared.source.lookUp = [settings = settings_, room] { return ResolveRoom(settings, room); };
  prepared.source.fetch = [settings = settings_](const StreamRequest& request) {
    return StreamFetch(request, settings);
  };
  return prepared;
}

}  // namespace quillane
