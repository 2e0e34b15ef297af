#include "http/InetFetch.h"
#include "room/RoomStreamResolver.h"
#include "text/TextOps.h"

namespace quillane {

// An address with a control byte (a room text holding a line break) is refused by the engine
// before anything is sent, so it ends like a failed download.
Text FetchPageText(const Text& address) {
  return text::BytesToText(InetFetch(address).body);
}

}  // namespace quillane
