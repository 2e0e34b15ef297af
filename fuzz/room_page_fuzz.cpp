// A room page as downloaded, through the broadcast state check and the stream address rows.
// Nothing may crash, hang, or hand the window a text with a zero byte.

#include <cstddef>
#include <cstdint>

#include "room/RoomStreamResolver.h"
#include "support/CheckingWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillane::ProgramState state;
  quillane::support::CheckingWindow window;
  quillane::JsonDocument document;
  const quillane::Text page(reinterpret_cast<const char*>(data), size);
  // The page goes in as FetchPageText gives it: up to its first zero byte.
  quillane::ResolveRoomPage(state, window, document, page.substr(0, page.find('\0')));
  if (state.pageText.find('\0') != quillane::Text::npos) __builtin_trap();
  return 0;
}
