#include "room/RoomStreamResolver.h"

#include "http/FetchPageText.h"
#include "room/StreamAddressList.h"
#include "text/CodePage.h"
#include "text/TextBetween.h"

namespace quillane {

Text RoomToAsk(const Text& roomText) {
  return roomText.empty() ? Text("lpl") : roomText;
}

RoomResult ResolveRoom(const ConnectionSettings& settings, const Text& roomText) {
  // The room text goes out as it stands: no trimming, no percent-encoding.
  const Text room = RoomToAsk(roomText);
  RoomResult result = FetchAndRead(settings.origin + "/" + room, settings, ReadRoomPage);
  result.room = room;
  return result;
}

RoomResult ReadRoomPage(Text page) {
  RoomResult result;
  Text& pageText = page;
  ConvertUtf8ToGbkInPlace(pageText);
  // Only the first marker counts, and only these two exact values stop the lookup.
  const Text broadcastState = TextBetween(pageText, "\"state\":\"", "\"");
  if (broadcastState == "REPLAY") {
    result.outcome = BroadcastOutcome::Replaying;
  } else if (broadcastState == "OFF") {
    result.outcome = BroadcastOutcome::Offline;
  } else {
    ListStreamAddresses(pageText, result);
  }
  return result;
}

}  // namespace quillane
