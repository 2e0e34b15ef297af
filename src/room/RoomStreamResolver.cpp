#include "room/RoomStreamResolver.h"

#include "room/StreamAddressList.h"
#include "text/CodePage.h"
#include "text/Literals.h"
#include "text/TextBetween.h"

namespace quillane {

void ResolveRoom(ProgramState& state, WindowOperations& window, const Text& roomText) {
  // The document lives for the whole call and goes on every path.
  JsonDocument document;
  const Text room = roomText.empty() ? Text("lpl") : roomText;
  // The room text goes out as it stands: no trimming, no percent-encoding.
  ResolveRoomPage(state, window, document, FetchPageText(state.siteOrigin + "/" + room));
}

void ResolveRoomPage(ProgramState& state, WindowOperations& window, JsonDocument& document,
                     const Text& page) {
  state.pageText = Utf8ToGbk(page);
  const Text broadcastState = TextBetween(state.pageText, "\"state\":\"", "\"");
  if (broadcastState == "REPLAY") {
    static const Text replaying = Cp936("房间当前处于重播状态，不能解析流数据");
    window.ShowMessage(replaying);
    return;
  }
  if (broadcastState == "OFF") {
    static const Text offline = Cp936("房间当前未开播");
    window.ShowMessage(offline);
    return;
  }
  ListStreamAddresses(state.pageText, document, window);
}

}  // namespace quillane
